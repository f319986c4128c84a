#include "sales/reconciliation.h"

#include <set>
#include <utility>
#include <vector>

CAbgleichSummen BerechneAbgleich(const QString& ueberwiesen, const QStringList& sums,
                                 const QStringList& fees, int saleCount,
                                 const CLDString& vatPercent, const CLDString& festeGebuehr) {
    // Plain double sums, rounded only once at the end.
    double sumOfSums = 0;
    for (const QString& text : sums)
        sumOfSums += CLDString::LeseBetrag(text);
    double sumOfFees = 0;
    for (const QString& text : fees)
        sumOfFees += CLDString::LeseBetrag(text);
    return BerechneAbgleich(ueberwiesen, sumOfSums, sumOfFees, saleCount, vatPercent, festeGebuehr);
}

CAbgleichSummen BerechneAbgleich(const QString& ueberwiesen, double sumOfSums, double sumOfFees,
                                 int saleCount, const CLDString& vatPercent,
                                 const CLDString& festeGebuehr) {
    const double payout = CLDString::LeseBetrag(ueberwiesen);
    CAbgleichSummen t;
    t.summeSummen = sumOfSums;
    // The fixed fee with VAT is rounded to cents before it is multiplied.
    const CLDString festeGebuehrBrutto((vatPercent.GetValue() / 100 + 1) * festeGebuehr.GetValue());
    t.summeFesteGebuehren = festeGebuehrBrutto.GetValue() * saleCount;
    const CLDString gebuehrenDerListe(sumOfFees);
    t.summeGebuehren = t.summeFesteGebuehren.GetValue() + gebuehrenDerListe.GetValue();
    const CLDString ueberwiesenOhneSummen(payout - t.summeSummen.GetValue());
    t.restbetrag = t.summeFesteGebuehren.GetValue() + ueberwiesenOhneSummen.GetValue();
    return t;
}

int ZahlDerVerkaeufeMitFesterGebuehr(const QList<CVerkaufData>& sales) {
    // Dense numbers fit a flag per number; anything else still counts once.
    std::vector<char> seen(static_cast<std::size_t>(sales.size()) + 1);
    std::set<int> seenElsewhere;
    int count = 0;
    for (const CVerkaufData& sale : sales) {
        if (!sale.HatBerechneteGebuehren())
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
