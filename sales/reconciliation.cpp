#include "sales/reconciliation.h"

#include <set>
#include <utility>
#include <vector>

ReconciliationTotals ComputeTotals(const QString& ueberwiesen, const QStringList& sums,
                                   const QStringList& fees, int saleCount,
                                   const CLDString& vatPercent, const CLDString& festeGebuehr) {
    // Plain double sums, rounded only once at the end.
    double sumOfSums = 0;
    for (const QString& text : sums)
        sumOfSums += CLDString::ParseAmount(text);
    double sumOfFees = 0;
    for (const QString& text : fees)
        sumOfFees += CLDString::ParseAmount(text);
    return ComputeTotals(ueberwiesen, sumOfSums, sumOfFees, saleCount, vatPercent, festeGebuehr);
}

ReconciliationTotals ComputeTotals(const QString& ueberwiesen, double sumOfSums, double sumOfFees,
                                   int saleCount, const CLDString& vatPercent,
                                   const CLDString& festeGebuehr) {
    const double payout = CLDString::ParseAmount(ueberwiesen);
    ReconciliationTotals t;
    t.summeSummen = sumOfSums;
    // The fixed fee with VAT is rounded to cents before it is multiplied.
    const CLDString fixedFeeGross((vatPercent.GetValue() / 100 + 1) * festeGebuehr.GetValue());
    t.summeFesteGebuehren = fixedFeeGross.GetValue() * saleCount;
    const CLDString listFees(sumOfFees);
    t.summeGebuehren = t.summeFesteGebuehren.GetValue() + listFees.GetValue();
    const CLDString payoutLessSums(payout - t.summeSummen.GetValue());
    t.restbetrag = t.summeFesteGebuehren.GetValue() + payoutLessSums.GetValue();
    return t;
}

int CountSalesWithFixedFee(const QList<CVerkaufData>& sales) {
    // Dense numbers fit a flag per number; anything else still counts once.
    std::vector<char> seen(static_cast<std::size_t>(sales.size()) + 1);
    std::set<int> seenElsewhere;
    int count = 0;
    for (const CVerkaufData& sale : sales) {
        if (!sale.HasComputedFees())
            continue;
        const int number = sale.m_nVerkaufNr;
        const bool first = number >= 0 && number < static_cast<int>(seen.size())
                               ? !std::exchange(seen[static_cast<std::size_t>(number)], char(1))
                               : seenElsewhere.insert(number).second;
        if (first)
            ++count;
    }
    return count;
}
