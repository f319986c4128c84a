#include "sales/verkauf_betraege.h"

void CVerkaufBetraege::Recompute(const QList<CVerkaufData>& sales, const CLDString& vatPercent) {
    const double vat = vatPercent.GetValue();
    m_rows.resize(static_cast<size_t>(sales.size()));
    for (qsizetype row = 0; row < sales.size(); ++row)
        m_rows[static_cast<size_t>(row)] =
            BerechneGebuehrenWerte(LeseGebuehrenEingaben(sales[row]), vat);
}

void CVerkaufBetraege::Set(qsizetype row, const CVerkaufData& sale, const CLDString& vatPercent) {
    if (row < 0 || row > Size())
        return;
    const CGebuehrenWerte values =
        BerechneGebuehrenWerte(LeseGebuehrenEingaben(sale), vatPercent.GetValue());
    if (row == Size())
        m_rows.push_back(values);
    else
        m_rows[static_cast<size_t>(row)] = values;
}

void CVerkaufBetraege::Remove(qsizetype row) {
    if (IsRow(row))
        m_rows.erase(m_rows.begin() + row);
}

QString CVerkaufBetraege::BruttoText(qsizetype row) const {
    return IsRow(row)
               ? CLDString::FormatiereBetrag(m_rows[static_cast<size_t>(row)].bruttoUngerundet)
               : QString();
}

QString CVerkaufBetraege::GebuehrenText(qsizetype row) const {
    return IsRow(row)
               ? CLDString::FormatiereBetrag(m_rows[static_cast<size_t>(row)].gebuehrenUngerundet)
               : QString();
}

QString CVerkaufBetraege::NettoText(qsizetype row) const {
    return IsRow(row)
               ? CLDString::FormatiereBetrag(m_rows[static_cast<size_t>(row)].nettoUngerundet)
               : QString();
}

double CVerkaufBetraege::SummeNetto() const {
    double sum = 0;
    for (const CGebuehrenWerte& v : m_rows)
        sum += v.netto;
    return sum;
}

double CVerkaufBetraege::SummeGebuehren() const {
    double sum = 0;
    for (const CGebuehrenWerte& v : m_rows)
        sum += v.gebuehren;
    return sum;
}
