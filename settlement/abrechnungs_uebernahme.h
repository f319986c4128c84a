#pragma once

#include "sales/verkauf_data.h"
#include "settlement/abrechnung.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/umrechnungs_angaben.h"

#include <QDate>
#include <QList>
#include <QString>

// What the main dialog takes over from a settlement report: the sales for
// its list and the figures it shows. Holds no views into the report's text,
// so it outlives the report it came from.
struct CAbrechnungsUebernahme {
    QList<CVerkaufData> m_arrVerkaeufe; // numbered, in list order
    QString m_strAbrechnungsId;         // settlement-id
    QString m_strUeberwiesen;           // total-amount as amount text: the payout
    QString m_strWaehrung;              // the report's currency
    // Whether the amounts are euros: a report in euros, or one converted.
    bool m_bBetraegeInEuro = true;
    QDate m_dateEinzahlung;         // deposit date; invalid when the file has none
    qint64 m_nSummeZeilenCent = 0;  // the rows' amounts added up
    qint64 m_nGesamtbetragCent = 0; // total-amount
    QDate m_dateEnde;               // settlement-end-date; invalid when the file has none
    int m_nKlaerungsZeilen = 0;     // rows of a kind nobody mapped, on the clearing account
    QDate m_dateBeginn;             // settlement-start-date; invalid when the file has none
    CUStZaehler m_ustZaehler;       // the items' VAT treatments, counted
    // Whether a VAT report was read with it, and whether its months cover
    // the settlement's days (false when either is unknown).
    bool m_bMitUStBericht = false;
    bool m_bUStBerichtPasst = false;
    // What the VAT report held besides sales and refunds, passed over and
    // never booked, and the months it covers (first days).
    QList<QDate> m_arrUStBerichtMonate;
    int m_nUStBerichtUmlagerungen = 0;   // FC_TRANSFER
    int m_nUStBerichtRuecksendungen = 0; // RETURN
    int m_nUStBerichtUebergangen = 0;    // every row passed over, the two above included

    // A settlement in another currency: its rates and original amounts
    // (empty for one in euros; filled by the import after the conversion).
    CUmrechnungsAngaben m_umrechnung;

    qint64 DifferenzCent() const { return m_nGesamtbetragCent - m_nSummeZeilenCent; }

    // A read report with its rows mapped to sales on the given accounts,
    // with Amazon's VAT report of the period when given (else nullptr).
    static CAbrechnungsUebernahme Aus(const CAbrechnung& abrechnung, const CImportKonten& konten,
                                      const CUStBericht* ustBericht = nullptr);
};
