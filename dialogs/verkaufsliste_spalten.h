#pragma once

#include "controls/report_ctrl.h"

#include <QString>

// The columns of the main dialog's sales list: heading, alignment and width
// in pixels, in list order. The tests of the list control build the same
// list from here.
struct CVerkaufslistenSpalte {
    const char16_t* m_pszTitel;
    CReportCtrl::ColumnFormat m_nFormat;
    int m_nBreite;
};

// Together 685 pixels: within the list's 414 dialog units (about 720 pixels
// in the dialog font) with room for the vertical scroll bar, so that no
// column is cut off in the dialog's fixed size, whatever the screen.
inline constexpr CVerkaufslistenSpalte kVerkaufslistenSpalten[] = {
    {u"Verkauf-Nr.", CReportCtrl::LVCFMT_RIGHT, 70},
    {u"Buchungstext", CReportCtrl::LVCFMT_LEFT, 200},
    {u"Konto", CReportCtrl::LVCFMT_LEFT, 50},
    {u"Brutto", CReportCtrl::LVCFMT_RIGHT, 65},
    {u"Abzgl. Gebühren", CReportCtrl::LVCFMT_RIGHT, 100},
    {u"Summe", CReportCtrl::LVCFMT_RIGHT, 65},
    // An imported sale's VAT treatment ("DE 19", "FR 20 OSS", "PL 23 lokal",
    // "?") and the month its rows were posted in ("04.2026"); empty for a
    // typed sale.
    {u"USt", CReportCtrl::LVCFMT_LEFT, 80},
    {u"Monat", CReportCtrl::LVCFMT_LEFT, 55},
};

// Puts the columns into an empty list.
inline void VerkaufslistenSpaltenAnlegen(CReportCtrl& list) {
    // A first column cannot be right-aligned: insert a placeholder and drop it.
    list.InsertColumn(0, QStringLiteral("Dummy"), CReportCtrl::LVCFMT_RIGHT, 30);
    int column = 1;
    for (const CVerkaufslistenSpalte& spalte : kVerkaufslistenSpalten)
        list.InsertColumn(column++, QString::fromUtf16(spalte.m_pszTitel), spalte.m_nFormat,
                          spalte.m_nBreite);
    list.DeleteColumn(0);
}
