#pragma once

#include "money/ldstring.h"
#include "sales/verkauf_data.h"

#include <QList>

#include <vector>

// Gross, fees and net of every product sale at the current VAT rate, in list
// order: what the sales list shows in its amount columns and what the
// reconciliation adds up. Each sale is computed once per change of the VAT
// rate or of the sale; the list formats nothing until a row comes into
// sight, and the totals add the kept values instead of reading texts back.
class CVerkaufBetraege {
public:
    struct Betraege {
        CLDString brutto;    // gross including shipping ("Brutto")
        CLDString gebuehren; // Amazon's fees ("Abzgl. Gebühren")
        CLDString netto;     // what remains ("Summe")
        double gebuehrenWert = 0; // the values of the two texts above, for the totals
        double nettoWert = 0;
    };

    // Every sale afresh, e.g. after the VAT rate changed.
    void Recompute(const QList<CVerkaufData>& sales, const CLDString& vatPercent);
    // One sale; row == Size() appends.
    void Set(qsizetype row, const CVerkaufData& sale, const CLDString& vatPercent);
    void Remove(qsizetype row);
    void Clear() { m_rows.clear(); }

    qsizetype Size() const { return static_cast<qsizetype>(m_rows.size()); }
    // Null outside the list.
    const Betraege* At(qsizetype row) const;

    // Plain double sums in list order with no rounding in between: the sum
    // of the "Summe" column and of the "Abzgl. Gebühren" column.
    double SumOfNetto() const;
    double SumOfGebuehren() const;

private:
    static Betraege Compute(const CVerkaufData& sale, const CLDString& vatPercent);

    std::vector<Betraege> m_rows;
};
