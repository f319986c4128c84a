#pragma once

// A settlement from Amazon.co.uk across the end of March 2026 for the tests
// of other currencies: two orders in March, one in April, fees in both
// months and a subscription in April; payout 1.129,36 in the currency.

#include "kurse/kurse.h"
#include "posting/plan_bauer.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/monatsteilung.h"
#include "support/settlement_report.h"

#include <gtest/gtest.h>

namespace testreport {

inline Report UeberMonatsende(const char* waehrung = "GBP") {
    Report r;
    r.settlementId = QStringLiteral("11223344556");
    r.currency = QString::fromLatin1(waehrung);
    r.style = Style::US;
    r.start = QDate(2026, 3, 25);
    r.end = QDate(2026, 4, 8);
    r.deposit = QDate(2026, 4, 10);
    const QDate maerz(2026, 3, 30), april(2026, 4, 2);
    r.rows = {
        {"Order", "203-1", "1", "ItemPrice", "Principal", "1234,56", "Amazon.co.uk", "", maerz},
        {"Order", "203-1", "1", "ItemFees", "Commission", "-185,18", "Amazon.co.uk", "", maerz},
        {"Order", "203-2", "2", "ItemPrice", "Principal", "19,99", "Amazon.co.uk", "", maerz},
        {"Order", "203-3", "3", "ItemPrice", "Principal", "100,00", "Amazon.co.uk", "", april},
        {"Order", "203-3", "3", "ItemFees", "Commission", "-15,01", "Amazon.co.uk", "", april},
        {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-25,00", "", "",
         april},
    };
    r.total = QStringLiteral("1129,36");
    return r;
}

// The file as Amazon.co.uk writes it: a comma groups the thousands.
inline QByteArray MitTausenderkomma(const Report& r) {
    return r.Utf8().replace("\t1234.56\t", "\t1,234.56\t");
}

inline CKurs Kurs(const char* text) {
    return CKurs::AusText(QString::fromUtf8(text), u',').value();
}

// The pound settlement read and converted at 0,8500 (March) and 0,8612 (April).
inline CAbrechnung PfundAbrechnungUmgerechnet() {
    CAbrechnungsLeser::Ergebnis e = CAbrechnungsLeser::Lesen(MitTausenderkomma(UeberMonatsende()));
    EXPECT_TRUE(e.m_bGelesen) << e.m_strFehler.toStdString();
    CKurse kurse;
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202603, Kurs("0,8500"));
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202604, Kurs("0,8612"));
    EXPECT_TRUE(CAbrechnungsUmrechnung::Umrechnen(e.m_abrechnung, kurse).m_bUmgerechnet);
    return std::move(e.m_abrechnung);
}

// The month parts the posting builds of a list of that settlement: paid on
// 10.04.2026 to 1200, fees on 3100, earlier months over 1360.
inline QList<CBuchungsTeil> TeileDerListe(const QList<CVerkaufData>& verkaeufe,
                                          const CLDString& ust) {
    CCentBetrag netto, gebuehren;
    for (const CVerkaufData& v : verkaeufe) {
        const CPlanBauer::Betraege b = CPlanBauer::BetraegeDes(v, 0.0);
        netto += b.brutto - b.gebuehren;
        gebuehren += b.gebuehren;
    }
    const QString id = UeberMonatsende().settlementId;
    BookingHeader kopf;
    kopf.buchungsdatum = QDate(2026, 4, 10);
    kopf.heute = QDate(2026, 4, 11);
    kopf.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung ") + id;
    kopf.ueberwiesen = netto.Text();
    kopf.geldkonto = 1200;
    kopf.summeGebuehren = gebuehren.Text();
    kopf.gegenkonto = 3100;
    return CMonatsteilung::TeileDerBuchung(verkaeufe, id, kopf, true, 1360, ust);
}

} // namespace testreport
