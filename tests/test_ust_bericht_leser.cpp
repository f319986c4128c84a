// Amazon's VAT transactions report: columns by name, CSV quoting, the values
// the treatment needs, and a German message for every kind of bad input.
#include "settlement/ust_bericht_leser.h"
#include "support/case_name.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray Datei(const char* name) {
    QFile file(QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/ust/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

const char kKopf[] =
    "TRANSACTION_TYPE,TRANSACTION_EVENT_ID,SELLER_SKU,TAX_REPORTING_SCHEME,"
    "TAX_COLLECTION_RESPONSIBILITY,SALE_ARRIVAL_COUNTRY,PRICE_OF_ITEMS_VAT_RATE_PERCENT,"
    "TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL\n";

CUStBerichtLeser::Ergebnis Lies(const QByteArray& bytes) {
    return CUStBerichtLeser::Lesen(bytes);
}

TEST(UStBerichtLeser, ReadsTheSalesAndRefundsOfAMonth) {
    const CUStBerichtLeser::Ergebnis r = Lies(Datei("ustbericht_2026_12.csv"));
    ASSERT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    const CUStBericht& b = r.m_bericht;
    ASSERT_EQ(b.m_arrEintraege.size(), 10u);
    EXPECT_EQ(b.m_nUebergangen, 1); // the transfer between fulfilment centres
    EXPECT_EQ(b.m_arrMonate, (std::vector<QDate>{QDate(2026, 12, 1)}));

    const CUStBerichtsEintrag& oss = b.m_arrEintraege[1];
    EXPECT_EQ(oss.m_nZeile, 3);
    EXPECT_EQ(oss.m_vorgang, CUStBerichtsEintrag::Vorgang::Verkauf);
    EXPECT_EQ(oss.m_strBestellNr, u"900-0000002-0000002");
    EXPECT_EQ(oss.m_strSku, u"SKU-TASSE");
    EXPECT_EQ(oss.m_strAsin, u"B0TEST0001");
    EXPECT_EQ(oss.m_verfahren, CUStBerichtsEintrag::Verfahren::UnionOSS);
    EXPECT_EQ(oss.m_zustaendig, CUStBerichtsEintrag::Zustaendig::Verkaeufer);
    EXPECT_EQ(oss.m_strSteuerland, u"FR");
    EXPECT_EQ(oss.m_strAbgangsland, u"DE");
    EXPECT_EQ(oss.m_strAnkunftsland, u"FR");
    EXPECT_EQ(oss.m_nSatz, 2000);
    EXPECT_EQ(oss.m_nNettoCent, 1000);
    EXPECT_EQ(oss.m_nUStCent, 200);
    EXPECT_EQ(oss.m_nBruttoCent, 1200);
    EXPECT_FALSE(oss.m_bAusfuhr);

    EXPECT_EQ(b.m_arrEintraege[2].m_zustaendig, CUStBerichtsEintrag::Zustaendig::Marktplatz);
    EXPECT_TRUE(b.m_arrEintraege[3].m_bAusfuhr);
    EXPECT_EQ(b.m_arrEintraege[4].m_strUStIdKaeufer, u"ATU13585627");
    EXPECT_EQ(b.m_arrEintraege[4].m_nSatz, 0);
    const CUStBerichtsEintrag& refund = b.m_arrEintraege[7];
    EXPECT_EQ(refund.m_vorgang, CUStBerichtsEintrag::Vorgang::Erstattung);
    EXPECT_EQ(refund.m_nNettoCent, -1000);

    EXPECT_TRUE(b.Umfasst(QDate(2026, 12, 2), QDate(2026, 12, 16)));
    EXPECT_FALSE(b.Umfasst(QDate(2026, 11, 28), QDate(2026, 12, 12)));
    EXPECT_FALSE(b.Umfasst(QDate(2027, 1, 2), QDate(2027, 1, 16)));
}

// Tab-separated text with a byte-order mark and an empty first line, and a
// quoted cell holding the separator, a doubled quote and a line break.
TEST(UStBerichtLeser, ReadsTabsQuotesAndLineBreaksInCells) {
    const QByteArray bytes =
        "\xEF\xBB\xBF\n"
        "TRANSACTION_TYPE\tITEM_DESCRIPTION\tTRANSACTION_EVENT_ID\tTAX_REPORTING_SCHEME\t"
        "TAX_COLLECTION_RESPONSIBILITY\tSALE_ARRIVAL_COUNTRY\tPRICE_OF_ITEMS_VAT_RATE_PERCENT\r\n"
        "SALE\t\"Becher \"\"groß\"\"\t rot\nzweite Zeile\"\t900-1\tREGULAR\tSELLER\tDE\t0.19\r\n"
        "SALE\tTasse\t900-2\tUNION-OSS\tSELLER\tFR\t20\r\n";
    const CUStBerichtLeser::Ergebnis r = Lies(bytes);
    ASSERT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    ASSERT_EQ(r.m_bericht.m_arrEintraege.size(), 2u);
    EXPECT_EQ(r.m_bericht.m_arrEintraege[0].m_strBestellNr, u"900-1");
    EXPECT_EQ(r.m_bericht.m_arrEintraege[0].m_nZeile, 3);
    EXPECT_EQ(r.m_bericht.m_arrEintraege[1].m_strBestellNr, u"900-2");
    EXPECT_EQ(r.m_bericht.m_arrEintraege[1].m_nZeile, 5);
    EXPECT_EQ(r.m_bericht.m_arrEintraege[1].m_nSatz, 2000);
}

struct FehlerCase {
    const char* name;
    QByteArray bytes;
    const char* fehler;
};

class Fehler : public ::testing::TestWithParam<FehlerCase> {};

TEST_P(Fehler, SaysWhatIsWrongAndWhere) {
    const CUStBerichtLeser::Ergebnis r = Lies(GetParam().bytes);
    EXPECT_FALSE(r.m_bGelesen);
    EXPECT_TRUE(r.m_bericht.m_arrEintraege.empty());
    EXPECT_EQ(r.m_strFehler, QString::fromUtf8(GetParam().fehler));
}

INSTANTIATE_TEST_SUITE_P(
    UStBerichtLeser, Fehler,
    ::testing::Values(
        FehlerCase{"empty", " \r\n\n", "Die Datei ist leer."},
        FehlerCase{"a settlement instead",
                   "settlement-id\tsettlement-start-date\ttotal-amount\n1\t2\t3\n",
                   "Die Datei ist kein Umsatzsteuer-Transaktionsbericht von Amazon: Es fehlen die "
                   "Spalten 'TRANSACTION_TYPE', 'TRANSACTION_EVENT_ID', 'SALE_ARRIVAL_COUNTRY', "
                   "'PRICE_OF_ITEMS_VAT_RATE_PERCENT'."},
        FehlerCase{"one column missing",
                   "TRANSACTION_TYPE,TRANSACTION_EVENT_ID,TAX_REPORTING_SCHEME,"
                   "TAX_COLLECTION_RESPONSIBILITY,SALE_ARRIVAL_COUNTRY\n",
                   "Die Datei ist kein Umsatzsteuer-Transaktionsbericht von Amazon: Es fehlt die "
                   "Spalte 'PRICE_OF_ITEMS_VAT_RATE_PERCENT'."},
        FehlerCase{"one word", "Hallo\n",
                   "Die Datei ist kein Umsatzsteuer-Transaktionsbericht von Amazon: Es fehlen die "
                   "Spalten 'TRANSACTION_TYPE', 'TRANSACTION_EVENT_ID', 'SALE_ARRIVAL_COUNTRY', "
                   "'PRICE_OF_ITEMS_VAT_RATE_PERCENT'.\n\nDie Spalten des Berichts sind durch "
                   "Kommas, Semikolons oder Tabulatoren getrennt; diese Datei hat in der ersten "
                   "Zeile keines davon."},
        FehlerCase{"amount with seven decimals",
                   QByteArray(kKopf) + "SALE,1,A,REGULAR,SELLER,DE,0.19,10.0000001\n",
                   "Der Betrag '10.0000001' in Zeile 2 des Umsatzsteuerberichts "
                   "('TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL') ist keine gültige Zahl."},
        FehlerCase{"amount with grouping",
                   QByteArray(kKopf) + "SALE,1,A,REGULAR,SELLER,DE,0.19,\"1,234.00\"\n",
                   "Der Betrag '1,234.00' in Zeile 2 des Umsatzsteuerberichts "
                   "('TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL') ist keine gültige Zahl."},
        FehlerCase{"amount of 10^15",
                   QByteArray(kKopf) + "SALE,1,A,REGULAR,SELLER,DE,0.19,-1000000000000000.00\n",
                   "Der Betrag '-1000000000000000.00' in Zeile 2 des Umsatzsteuerberichts "
                   "('TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL') ist zu groß: Beträge über "
                   "100.000.000.000,00 lassen sich nicht auf den Cent genau buchen."},
        FehlerCase{"rate text", QByteArray(kKopf) + "REFUND,1,A,REGULAR,SELLER,DE,neunzehn,1\n",
                   "Der Steuersatz 'neunzehn' in Zeile 2 des Umsatzsteuerberichts "
                   "('PRICE_OF_ITEMS_VAT_RATE_PERCENT') ist keine gültige Zahl."},
        FehlerCase{
            "quote left open",
            QByteArray(kKopf) + "SALE,1,A,REGULAR,SELLER,DE,0.19,1\nSALE,\"2,B\n",
            "In Zeile 3 des Umsatzsteuerberichts endet ein Feld in Anführungszeichen nicht."},
        FehlerCase{
            "period",
            "ACTIVITY_PERIOD," + QByteArray(kKopf) + "Dezember,SALE,1,A,REGULAR,SELLER,DE,0.19,1\n",
            "Der Zeitraum 'Dezember' in Zeile 2 des Umsatzsteuerberichts ('ACTIVITY_PERIOD') "
            "ist kein Monat wie '2026-DEC'."}),
    CaseNameFromText());

TEST(UStBerichtLeser, RowsOfOtherKindsAreNotChecked) {
    // A transfer's cells are not read as amounts.
    const CUStBerichtLeser::Ergebnis r =
        Lies(QByteArray(kKopf) + "FC_TRANSFER,,,,,PL,x,y\nINBOUND,,,,,,,\n");
    ASSERT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    EXPECT_TRUE(r.m_bericht.m_arrEintraege.empty());
    EXPECT_EQ(r.m_bericht.m_nUebergangen, 2);
}

TEST(UStBerichtLeser, AmountsRatesAndMonths) {
    const std::pair<const char*, std::optional<qint64>> betraege[] = {
        {"10.00", 1000},
        {"-10.5", -1050},
        {"0", 0},
        {"", 0},
        {"12,34", 1234},
        {"7.1000", 710},
        {"+3.00", 300},
        {"1..0", {}},
        {"1.", {}},
        {"-", {}},
        {"abc", {}},
        {"1e3", {}},
        {"1 000", {}},
        // Up to six decimals, rounded to cents half away from zero.
        {"11.0466", 1105},
        {"-11.0466", -1105},
        {"2.0989", 210},
        {"1.001", 100},
        {"0.005", 1},
        {"-0.005", -1},
        {"0.004999", 0},
        {"13,145500", 1315},
        {"1.0000001", {}}};
    for (const auto& [text, cent] : betraege)
        EXPECT_EQ(CUStBerichtLeser::BetragInCent(QString::fromLatin1(text)), cent) << text;

    // Beyond the bound a number is too large, not no number.
    using Lage = zellen::Betrag::Lage;
    const std::pair<const char*, Lage> lagen[] = {{"100000000000.00", Lage::Gelesen},
                                                  {"-100000000000", Lage::Gelesen},
                                                  {"100000000000.01", Lage::ZuGross},
                                                  {"1000000000000000", Lage::ZuGross},
                                                  {"+99999999999999999999.5", Lage::ZuGross},
                                                  {"1000000000000000.001", Lage::ZuGross},
                                                  {"99999999999.999999", Lage::Gelesen},
                                                  {"100000000000.005", Lage::ZuGross},
                                                  {"1e15", Lage::KeineZahl}};
    for (const auto& [text, lage] : lagen)
        EXPECT_EQ(CUStBerichtLeser::BetragLesen(QString::fromLatin1(text)).m_lage, lage) << text;

    const std::pair<const char*, std::optional<int>> saetze[] = {
        {"0.19", 1900}, {"0.2", 2000}, {"0.055", 550}, {"0.255", 2550}, {"0.021", 210},
        {"19", 1900},   {"5.5", 550},  {"1.05", 105},  {"0.9", 90},     {"0", 0},
        {"", -1},       {"19%", 1900}, {"-0.19", {}},  {"100", {}},     {"x", {}}};
    for (const auto& [text, satz] : saetze)
        EXPECT_EQ(CUStBerichtLeser::SatzInHundertstel(QString::fromLatin1(text)), satz) << text;

    EXPECT_EQ(CUStBerichtLeser::Monat(u"2026-DEC"), QDate(2026, 12, 1));
    EXPECT_EQ(CUStBerichtLeser::Monat(u"2024-aug"), QDate(2024, 8, 1));
    EXPECT_EQ(CUStBerichtLeser::Monat(u"2026-12"), QDate(2026, 12, 1));
    EXPECT_FALSE(CUStBerichtLeser::Monat(u"2026-13").isValid());
    EXPECT_FALSE(CUStBerichtLeser::Monat(u"26-DEC").isValid());

    EXPECT_EQ(CUStBerichtLeser::Datum(u"30-01-2020"), QDate(2020, 1, 30));
    EXPECT_EQ(CUStBerichtLeser::Datum(u"30.01.2020"), QDate(2020, 1, 30));
    EXPECT_EQ(CUStBerichtLeser::Datum(u"2020-01-30"), QDate(2020, 1, 30));
    EXPECT_EQ(CUStBerichtLeser::Datum(u"2020-01-30 23:59:59 UTC"), QDate(2020, 1, 30));
    EXPECT_FALSE(CUStBerichtLeser::Datum(u"31-02-2020").isValid());
    EXPECT_FALSE(CUStBerichtLeser::Datum(u"01/30/20").isValid());
}

// The same month in the layouts Amazon has written and a spreadsheet makes
// of them: each file is one of our own, with made-up orders.
struct LayoutCase {
    const char* name;
    const char* datei;
    const char16_t* steuerlandDe; // TAXABLE_JURISDICTION of the German sale, as written
    QDate monat;
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, ReadTheSameMonth) {
    const LayoutCase& c = GetParam();
    const CUStBerichtLeser::Ergebnis r = Lies(Datei(c.datei));
    ASSERT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    const CUStBericht& b = r.m_bericht;
    ASSERT_EQ(b.m_arrEintraege.size(), 5u); // four sales and a refund
    EXPECT_EQ(b.m_nUmlagerungen, 2);
    EXPECT_EQ(b.m_nRuecksendungen, 1);
    EXPECT_EQ(b.m_nUebergangen, 3);
    EXPECT_EQ(b.m_arrMonate, (std::vector<QDate>{c.monat}));

    // Four decimals are rounded to cents: 11.0466 + 2.0989 = 13.1455.
    const CUStBerichtsEintrag& de = b.m_arrEintraege[0];
    EXPECT_EQ(de.m_nSatz, 1900);
    EXPECT_EQ(de.m_nNettoCent, 1105);
    EXPECT_EQ(de.m_nUStCent, 210);
    EXPECT_EQ(de.m_nBruttoCent, 1315);
    EXPECT_EQ(de.m_strSteuerland, QStringView(c.steuerlandDe));

    const CUStBerichtsEintrag& ausPolen = b.m_arrEintraege[3];
    EXPECT_EQ(ausPolen.m_strAbgangsland, u"PL");
    EXPECT_EQ(ausPolen.m_strAnkunftsland, u"FR");
    EXPECT_EQ(ausPolen.m_nSatz, 2000);
    EXPECT_EQ(b.m_arrEintraege[4].m_vorgang, CUStBerichtsEintrag::Vorgang::Erstattung);
    EXPECT_EQ(b.m_arrEintraege[4].m_nUStCent, -200);
}

INSTANTIATE_TEST_SUITE_P(
    UStBerichtLeser, Layouts,
    ::testing::Values(
        // 2020: commas, country names, fractions, "30-01-2020", without the
        // scheme and responsibility columns.
        LayoutCase{"layout2020", "ustbericht_2020_01_alt.csv", u"GERMANY", QDate(2020, 1, 1)},
        // Re-saved by a German spreadsheet: semicolons, decimal commas, CRLF,
        // an unknown column.
        LayoutCase{"semicolons", "ustbericht_2026_01_semikolon.csv", u"DE", QDate(2026, 1, 1)},
        // Tabs, percents, six decimals, no ACTIVITY_PERIOD: the months come
        // from the days.
        LayoutCase{"tabs", "ustbericht_2026_01_tabs.txt", u"DE", QDate(2026, 1, 1)}),
    CaseNameFromText());

} // namespace
