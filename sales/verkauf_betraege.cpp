#include "sales/verkauf_betraege.h"

CVerkaufBetraege::Betraege CVerkaufBetraege::Compute(const CVerkaufData& sale,
                                                     const CLDString& vatPercent) {
    Betraege b;
    ComputeSaleFees(sale, vatPercent, b.brutto, b.gebuehren, b.netto);
    b.gebuehrenWert = b.gebuehren.GetValue();
    b.nettoWert = b.netto.GetValue();
    return b;
}

void CVerkaufBetraege::Recompute(const QList<CVerkaufData>& sales, const CLDString& vatPercent) {
    m_rows.resize(static_cast<size_t>(sales.size()));
    for (qsizetype row = 0; row < sales.size(); ++row)
        m_rows[static_cast<size_t>(row)] = Compute(sales[row], vatPercent);
}

void CVerkaufBetraege::Set(qsizetype row, const CVerkaufData& sale, const CLDString& vatPercent) {
    if (row < 0 || row > Size())
        return;
    if (row == Size())
        m_rows.push_back(Compute(sale, vatPercent));
    else
        m_rows[static_cast<size_t>(row)] = Compute(sale, vatPercent);
}

void CVerkaufBetraege::Remove(qsizetype row) {
    if (row >= 0 && row < Size())
        m_rows.erase(m_rows.begin() + row);
}

const CVerkaufBetraege::Betraege* CVerkaufBetraege::At(qsizetype row) const {
    return row >= 0 && row < Size() ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

double CVerkaufBetraege::SumOfNetto() const {
    double sum = 0;
    for (const Betraege& b : m_rows)
        sum += b.nettoWert;
    return sum;
}

double CVerkaufBetraege::SumOfGebuehren() const {
    double sum = 0;
    for (const Betraege& b : m_rows)
        sum += b.gebuehrenWert;
    return sum;
}
