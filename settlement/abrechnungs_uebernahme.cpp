/*
 * Condenses a parsed settlement report into a self-contained result: the sales mapped from its
 * rows, plus totals, dates and VAT figures copied beside them. The mapping runs first because it
 * also fills the counters copied after it. A separate check compares the months of the rows with
 * those of the optional VAT report.
 */
#include "settlement/abrechnungs_uebernahme.h"

#include "money/ldstring.h"

#include <QSet>

namespace {

// The report must hold every month the settlement's rows were posted in; the
// settlement's end date often is the first moment of the next month, which
// no row belongs to. Without dated rows its start and end dates decide.
bool UStBerichtPasst(const CAbrechnung& abrechnung, const CUStBericht& bericht) {
    // Months are coded as year * 100 + month, so 202612 becomes 2026-12-01 below; the set asks
    // about each month once, however many rows share it.
    QSet<int> monate;
    for (const CAbrechnungsZeile& zeile : abrechnung.m_arrZeilen)
        if (zeile.m_nMonat > 0)
            monate.insert(zeile.m_nMonat);
    // Rows without a month (0 or less) were skipped above, so a report holding only such rows
    // lands here.
    if (monate.isEmpty())
        return bericht.Umfasst(abrechnung.m_dateBeginn, abrechnung.m_dateEnde);
    for (int monat : monate) {
        const QDate erster(monat / 100, monat % 100, 1);
        if (!bericht.Umfasst(erster, erster))
            return false;
    }
    return true;
}

} // namespace

CAbrechnungsUebernahme CAbrechnungsUebernahme::Aus(const CAbrechnung& abrechnung,
                                                   const CImportKonten& konten,
                                                   const CUStBericht* ustBericht) {
    CAbrechnungsUebernahme uebernahme;
    CZuordnungsBericht bericht;
    // Fills bericht as a side effect, so its counters may only be read after this call.
    uebernahme.m_arrVerkaeufe =
        CAbrechnungsZuordnung::Verkaeufe(abrechnung, konten, &bericht, ustBericht);
    uebernahme.m_nKlaerungsZeilen = bericht.m_nKlaerungsZeilen;
    uebernahme.m_ustZaehler = bericht.m_ustZaehler;
    uebernahme.m_dateBeginn = abrechnung.m_dateBeginn;
    uebernahme.m_bMitUStBericht = ustBericht != nullptr;
    // The null test must come first, since the pointer is dereferenced right after it.
    uebernahme.m_bUStBerichtPasst = ustBericht && UStBerichtPasst(abrechnung, *ustBericht);
    if (ustBericht) {
        uebernahme.m_arrUStBerichtMonate =
            QList<QDate>(ustBericht->m_arrMonate.begin(), ustBericht->m_arrMonate.end());
        uebernahme.m_nUStBerichtUmlagerungen = ustBericht->m_nUmlagerungen;
        uebernahme.m_nUStBerichtRuecksendungen = ustBericht->m_nRuecksendungen;
        uebernahme.m_nUStBerichtUebergangen = ustBericht->m_nUebergangen;
    }
    uebernahme.m_dateEnde = abrechnung.m_dateEnde;
    uebernahme.m_strAbrechnungsId = abrechnung.m_strAbrechnungsId;
    uebernahme.m_strUeberwiesen = CLDString::FormatiereCent(abrechnung.m_nGesamtbetragCent);
    uebernahme.m_strWaehrung = abrechnung.m_strWaehrung;
    uebernahme.m_bBetraegeInEuro = abrechnung.IstInEuro() || abrechnung.IstUmgerechnet();
    uebernahme.m_dateEinzahlung = abrechnung.m_dateEinzahlung;
    // Kept apart from the stated payout, so that DifferenzCent() can show a gap: payout 10000,
    // rows 9950, difference 50.
    uebernahme.m_nSummeZeilenCent = abrechnung.SummeDerZeilen();
    uebernahme.m_nGesamtbetragCent = abrechnung.m_nGesamtbetragCent;
    return uebernahme;
}
