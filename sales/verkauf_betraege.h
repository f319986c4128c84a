#pragma once

#include "money/ldstring.h"
#include "sales/verkauf_data.h"

#include <QList>
#include <QString>

#include <vector>

// Gross, fees and net of every product sale at the current VAT rate, in list
// order: what the sales list shows in its amount columns and what the
// reconciliation adds up. They are kept as numbers and turned into text only
// for the rows the list shows, so a keystroke in the VAT field computes
// thousands of sales without making thousands of texts.
class CVerkaufBetraege {
public:
    // Every sale afresh, e.g. after the VAT rate changed.
    void Recompute(const QList<CVerkaufData>& sales, const CLDString& vatPercent);
    // One sale; row == Size() appends.
    void Set(qsizetype row, const CVerkaufData& sale, const CLDString& vatPercent);
    void Remove(qsizetype row);
    void Clear() { m_rows.clear(); }

    qsizetype Size() const { return static_cast<qsizetype>(m_rows.size()); }
    // The texts ComputeSaleFees gives ("Brutto", "Abzgl. Gebühren",
    // "Summe"); empty outside the list.
    QString BruttoText(qsizetype row) const;
    QString GebuehrenText(qsizetype row) const;
    QString NettoText(qsizetype row) const;

    // Plain double sums in list order with no rounding in between: the
    // values of the "Summe" and of the "Abzgl. Gebühren" texts added up.
    double SummeNetto() const;
    double SummeGebuehren() const;

private:
    bool IsRow(qsizetype row) const { return row >= 0 && row < Size(); }

    std::vector<CGebuehrenWerte> m_rows;
};
