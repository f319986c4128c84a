#pragma once

#include "money/kurs.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

// How a settlement report writes its numbers and dates. Amazon writes every
// file of an account in one style, so the reader decides once per file.
enum class CZahlenstil {
    Europaeisch,  // 16.12.2026 08:00:00 UTC, 54,20
    Amerikanisch, // 2026-12-16 08:00:00 UTC, 54.20
};

// One row of a settlement report that carries an amount. The texts are views
// into the report's decoded text (CAbrechnung::m_strText), which a report of
// 100,000 rows reads without copying every cell.
struct CAbrechnungsZeile {
    int m_nZeile = 0;                 // line number in the file, the column names are line 1
    QStringView m_strTransaktionsart; // transaction-type: Order, Refund, other-transaction, ...
    QStringView m_strBestellNr;       // order-id
    QStringView m_strArtikel;         // order-item-code, else sku: one item of an order
    QStringView m_strBetragsart;      // amount-type: ItemPrice, ItemFees, Promotion, ...
    QStringView m_strBeschreibung;    // amount-description: Principal, Commission, ...
    QStringView m_strMarktplatz;      // marketplace-name: Amazon.de, Amazon.fr, ...
    QStringView m_strSku;             // sku, also where order-item-code names the item
    int m_nMonat = 0;                 // posted-date as yyyy * 100 + month; 0 when the row has none
    qint64 m_nBetragCent = 0;         // amount, money in positive
};

// A settlement report ("Flatfile V2") as the reader found it: the summary row
// and every row with an amount, in file order.
//
// Move-only: the rows point into m_strText, and a moved QString keeps its
// characters where they are, while a copy followed by a change would not.
struct CAbrechnung {
    CAbrechnung() = default;
    CAbrechnung(CAbrechnung&&) noexcept = default;
    CAbrechnung& operator=(CAbrechnung&&) noexcept = default;
    CAbrechnung(const CAbrechnung&) = delete;
    CAbrechnung& operator=(const CAbrechnung&) = delete;

    QString m_strText; // the whole file as text, owner of the rows' views

    QString m_strAbrechnungsId;     // settlement-id
    QDate m_dateEinzahlung;         // deposit-date; invalid when the file has none
    QDate m_dateBeginn;             // settlement-start-date; invalid when the file has none
    QDate m_dateEnde;               // settlement-end-date; invalid when the file has none
    qint64 m_nGesamtbetragCent = 0; // total-amount: the payout
    QString m_strWaehrung;          // currency
    CZahlenstil m_nStil = CZahlenstil::Europaeisch;
    std::vector<CAbrechnungsZeile> m_arrZeilen;

    // A settlement in another currency, once CAbrechnungsUmrechnung has
    // turned its amounts into euros: each row's amount and the payout as the
    // report wrote them (by row; empty for euros), and the rate of each month.
    std::vector<qint64> m_arrOriginalCent;
    qint64 m_nGesamtbetragOriginalCent = 0;
    std::vector<std::pair<int, CKurs>> m_arrKurse; // month (yyyy * 100 + month), rate
    bool IstInEuro() const { return m_strWaehrung == u"EUR"; }
    bool IstUmgerechnet() const { return !m_arrOriginalCent.empty(); }

    // The sum of every row's amount; equals the payout in a complete report.
    qint64 SummeDerZeilen() const;
};
