#pragma once

#include "money/kurs.h"
#include "sales/verkauf_data.h"
#include "settlement/abrechnungs_zuordnung.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct CAbrechnung;

// What the posting of a settlement in another currency needs besides its
// list in euros: the currency, the monthly rates it was converted at, and
// its sales twice, as converted into the list and in the settlement's own
// currency, in the same order. The posting books each line's original at
// its month's rate, so it needs the originals of exactly the sales in the
// list; a list whose amounts were changed after the import has none.
struct CUmrechnungsAngaben {
    QString m_strWaehrung;                         // empty: the settlement is in euros
    std::vector<std::pair<int, CKurs>> m_arrKurse; // month (yyyy * 100 + month), rate
    QList<CVerkaufData> m_arrUmgerechnet;          // as taken into the list, in euros
    QList<CVerkaufData> m_arrOriginal;             // the same, in the settlement's currency
    // The report's payout beyond its rows (or short of them), in its currency.
    qint64 m_nDifferenzOriginalCent = 0;

    bool IstFremdwaehrung() const { return !m_strWaehrung.isEmpty(); }

    // The sales of a converted settlement in its own currency, mapped as
    // the converted ones were (the same accounts and VAT report). abrechnung
    // is swapped to its originals for the mapping and back.
    static CUmrechnungsAngaben Aus(CAbrechnung& abrechnung, const CImportKonten& konten,
                                   const CUStBericht* ustBericht,
                                   const QList<CVerkaufData>& umgerechnet);

    // The line for the payout's difference to the rows, taken into the list
    // in euros (euro) and kept here in the settlement's currency (original).
    void DifferenzAnhaengen(const CVerkaufData& euro, const CVerkaufData& original);

    // The list's sales in the settlement's currency: each one as it stands
    // in the list (account, text, VAT may have been changed) with the
    // amounts of its original. Nothing when a sale was added, removed or
    // changed in amount since the import.
    std::optional<QList<CVerkaufData>> Originale(const QList<CVerkaufData>& liste) const;

    // The rates as the draft keeps them: "2026-03=0,8500;2026-04=0,8612";
    // and back (nothing for a text that is not such a list).
    QString KurseText() const;
    static std::optional<std::vector<std::pair<int, CKurs>>> KurseAusText(const QString& text);
};
