// A settlement in pounds, zloty or kronor in euros: each row at the monthly
// rate of its month, rounded on its own; without a rate nothing changes and
// the message names the currency and the month.
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"

#include "support/settlement_report.h"
#include "support/temp_environment.h"

#include <gtest/gtest.h>

namespace {

using testreport::Report;
using testreport::Row;

CKurs Kurs(const char* text) {
    return CKurs::AusText(QString::fromUtf8(text), u',').value();
}

// A settlement from Amazon.co.uk across the end of March, in the form the
// British marketplace writes (2026-04-02, 1,234.56).
QByteArray GbpBericht() {
    Report r;
    r.currency = QStringLiteral("GBP");
    r.style = testreport::Style::US;
    r.start = QDate(2026, 3, 25);
    r.end = QDate(2026, 4, 8);
    r.deposit = QDate(2026, 4, 10);
    r.total = QStringLiteral("1253,57");
    const QDate maerz(2026, 3, 30), april(2026, 4, 2);
    r.rows = {
        {"Order", "203-0000001-0000001", "1001", "ItemPrice", "Principal", "1234,56",
         "Amazon.co.uk", "", maerz},
        {"Order", "203-0000001-0000001", "1001", "ItemFees", "Commission", "-185,18",
         "Amazon.co.uk", "", maerz},
        {"Order", "203-0000002-0000002", "1002", "ItemPrice", "Principal", "100,00", "Amazon.co.uk",
         "", april},
        {"Order", "203-0000002-0000002", "1002", "ItemFees", "Commission", "-0,01", "Amazon.co.uk",
         "", april},
        {"other-transaction", "", "", "other-transaction", "Subscription Fee", "104,20", "", "",
         april},
    };
    // The thousands mark the British report writes.
    return r.Utf8().replace("\t1234.56\t", "\t1,234.56\t");
}

CAbrechnung Gelesen(const QByteArray& bytes) {
    CAbrechnungsLeser::Ergebnis e = CAbrechnungsLeser::Lesen(bytes);
    EXPECT_TRUE(e.m_bGelesen) << e.m_strFehler.toStdString();
    return std::move(e.m_abrechnung);
}

std::vector<qint64> Betraege(const CAbrechnung& a) {
    std::vector<qint64> betraege;
    for (const CAbrechnungsZeile& z : a.m_arrZeilen)
        betraege.push_back(z.m_nBetragCent);
    return betraege;
}

TEST(AbrechnungsUmrechnung, EachRowAtTheRateOfItsMonthRoundedOnItsOwn) {
    CAbrechnung a = Gelesen(GbpBericht());
    EXPECT_EQ(a.m_strWaehrung, QStringLiteral("GBP"));
    EXPECT_EQ(Betraege(a), (std::vector<qint64>{123456, -18518, 10000, -1, 10420}));
    CKurse kurse;
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202603, Kurs("0,8500"));
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202604, Kurs("0,8612"));
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202605, Kurs("0,9999")); // not used
    ASSERT_TRUE(CAbrechnungsUmrechnung::Umrechnen(a, kurse).m_bUmgerechnet);
    // 1234,56 / 0,85 = 1452,4235…; -185,18 / 0,85 = -217,8588…; 100 / 0,8612
    // = 116,1170…; -0,01 / 0,8612 = -0,0116… ; 104,20 / 0,8612 = 120,9939…
    EXPECT_EQ(Betraege(a), (std::vector<qint64>{145242, -21786, 11612, -1, 12099}));
    EXPECT_EQ(a.m_arrOriginalCent, (std::vector<qint64>{123456, -18518, 10000, -1, 10420}));
    EXPECT_EQ(a.m_nGesamtbetragOriginalCent, 125357);
    EXPECT_EQ(a.m_nGesamtbetragCent, a.SummeDerZeilen()) << "the list balances in euros";
    ASSERT_EQ(a.m_arrKurse.size(), 2u);
    EXPECT_EQ(a.m_arrKurse[0], std::make_pair(202603, Kurs("0,8500")));

    // Again with a corrected rate: from the report's amounts, not the euros.
    kurse.MonatskursSetzen(QStringLiteral("GBP"), 202603, Kurs("0,8"));
    ASSERT_TRUE(CAbrechnungsUmrechnung::Umrechnen(a, kurse).m_bUmgerechnet);
    EXPECT_EQ(Betraege(a), (std::vector<qint64>{154320, -23148, 11612, -1, 12099}));
}

// The payout of a report whose rows do not add up keeps its difference, in
// euros: the import still reports the gap.
TEST(AbrechnungsUmrechnung, PayoutKeepsTheReportsGap) {
    Report r;
    r.currency = QStringLiteral("SEK");
    r.total = QStringLiteral("1000,00");
    r.rows = {{"other-transaction", "", "", "other-transaction", "Subscription Fee", "500,00"}};
    CAbrechnung a = Gelesen(r.Utf8());
    CKurse kurse;
    kurse.MonatskursSetzen(QStringLiteral("SEK"), 202612, Kurs("11,2215"));
    ASSERT_TRUE(CAbrechnungsUmrechnung::Umrechnen(a, kurse).m_bUmgerechnet);
    EXPECT_EQ(a.SummeDerZeilen(), 4456);           // 44,557…
    EXPECT_EQ(a.m_nGesamtbetragCent, 4456 + 4456); // the gap of 500 kronor as well
}

// A zloty settlement whose month has no rate: read, not converted, the
// message names currency and month; once the rate is typed and stored it
// converts.
TEST(AbrechnungsUmrechnung, MonthWithoutRateIsNamedUntilTheRateIsStored) {
    Report r;
    r.currency = QStringLiteral("PLN");
    r.start = QDate(2026, 2, 20);
    r.end = QDate(2026, 3, 6);
    r.deposit = QDate(2026, 3, 8);
    r.total = QStringLiteral("1.234,56");
    r.rows = {{"Order", "405-1", "1", "ItemPrice", "Principal", "1000,00", "Amazon.pl", "",
               QDate(2026, 2, 27)},
              {"Order", "405-2", "2", "ItemPrice", "Principal", "234,56", "Amazon.pl", "",
               QDate(2026, 3, 2)}};
    CAbrechnung a = Gelesen(r.Utf8());
    EXPECT_EQ(a.m_nGesamtbetragCent, 123456);

    TempEnvironment umgebung;
    const QString ordner = CKurse::StandardOrdner();
    CKurse kurse;
    ASSERT_EQ(kurse.MonatskursSpeichern(ordner, QStringLiteral("PLN"), 202602, Kurs("4,2783")),
              QString());
    CAbrechnungsUmrechnung::Ergebnis e = CAbrechnungsUmrechnung::Umrechnen(a, kurse);
    EXPECT_FALSE(e.m_bUmgerechnet);
    EXPECT_EQ(e.m_arrFehlendeMonate, QList<int>{202603});
    EXPECT_TRUE(e.m_strFehler.contains(QStringLiteral("PLN"))) << e.m_strFehler.toStdString();
    EXPECT_TRUE(e.m_strFehler.contains(QStringLiteral("03/2026")));
    EXPECT_FALSE(e.m_strFehler.contains(QStringLiteral("02/2026")));
    EXPECT_TRUE(e.m_strFehler.contains(QStringLiteral("Kurse…")));
    EXPECT_EQ(Betraege(a), (std::vector<qint64>{100000, 23456})) << "nothing changed";
    EXPECT_FALSE(a.IstUmgerechnet());

    ASSERT_EQ(kurse.MonatskursSpeichern(ordner, QStringLiteral("PLN"), 202603, Kurs("4,3011")),
              QString());
    CKurse geladen;
    ASSERT_EQ(geladen.Laden(ordner), QString());
    e = CAbrechnungsUmrechnung::Umrechnen(a, geladen);
    ASSERT_TRUE(e.m_bUmgerechnet) << e.m_strFehler.toStdString();
    EXPECT_EQ(Betraege(a), (std::vector<qint64>{23374, 5453})); // 233,736…; 54,534…
}

TEST(AbrechnungsUmrechnung, EurosStayAsTheyAre) {
    Report r;
    r.total = QStringLiteral("10,00");
    r.rows = {{"other-transaction", "", "", "other-transaction", "Subscription Fee", "10,00"}};
    CAbrechnung a = Gelesen(r.Utf8());
    ASSERT_TRUE(CAbrechnungsUmrechnung::Umrechnen(a, CKurse()).m_bUmgerechnet);
    EXPECT_EQ(Betraege(a), std::vector<qint64>{1000});
    EXPECT_FALSE(a.IstUmgerechnet());
}

} // namespace
