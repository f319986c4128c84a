// The OSS fields 9-11 of a split line, and that a list without them keeps
// its text byte for byte.
#include "posting/booking_text.h"
#include "posting/plan_bauer.h"
#include "support/verkauf_builder.h"

#include <gtest/gtest.h>

namespace {

CVerkaufData Imported(const char* price, const char* konto, const char* text, int verkaufNr) {
    return Numbered(ImportedSale(text, price, "0,00", "", konto), verkaufNr);
}

QStringList Lines(const QString& text) {
    return text.split(u'\n');
}

// An OSS line also carries field 13 (a buyer's VAT id, empty) and field 14,
// the country the goods left from.
TEST(UStBuchungszeile, AnOssGroupCarriesRateCountrySchemeAndOrigin) {
    const QList<CVerkaufData> sales = {
        Imported("120,00", "8320", "Bestellung 302-1234567-1234567", 1),
        Imported("42,00", "8400", "Bestellung 302-7654321-7654321", 2)};
    const std::vector<COssAngaben> oss = {{2000, QStringLiteral("FR"), QStringLiteral("PL")}, {}};
    const QStringList lines =
        Lines(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0), oss));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(
        lines[1],
        QStringLiteral(
            ";;\"\";;\"Bestellung 302-1234567-1234567\";120,00;;8320;20;\"FR\";\"OSS\";\"EUR\";"
            "\"\";\"PL\""));
    EXPECT_EQ(lines[2],
              QStringLiteral(
                  ";;\"\";;\"Bestellung 302-7654321-7654321\";42,00;;8400;0;\"\";\"\";\"EUR\""));
    // Header and fee line never carry them.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";1200;0;0;\"\";\"\";\"EUR\"")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[3],
              QStringLiteral(";;\"\";;\"Gebühren Amazon\";-12,00;;3106;0;\"\";\"\";\"EUR\""));
}

TEST(UStBuchungszeile, RatesAreWrittenWithACommaAndWithoutTrailingZeros) {
    const QList<CVerkaufData> sales = {Imported("10,55", "8320", "Bestellung A", 1),
                                       Imported("12,55", "8320", "Bestellung B", 2),
                                       Imported("10,85", "8320", "Bestellung C", 3)};
    const std::vector<COssAngaben> oss = {{550, "FR", ""}, {2550, "FI", "DE"}, {850, "FR", "CZ"}};
    const QStringList lines =
        Lines(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0), oss));
    ASSERT_EQ(lines.size(), 5);
    // No origin given is Germany.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";8320;5,5;\"FR\";\"OSS\";\"EUR\";\"\";\"DE\"")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";8320;25,5;\"FI\";\"OSS\";\"EUR\";\"\";\"DE\"")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(";8320;8,5;\"FR\";\"OSS\";\"EUR\";\"\";\"CZ\"")));
}

// Two items of one order on the OSS account at different rates would share a
// line by account and sale number; their rates keep them apart.
TEST(UStBuchungszeile, ItemsOfOneOrderAtTwoRatesAreTwoLines) {
    const QList<CVerkaufData> sales = {Imported("21,10", "8320", "Bestellung 1", 1),
                                       Imported("24,00", "8320", "Bestellung 1", 1),
                                       Imported("6,00", "8320", "Bestellung 1", 1)};
    const std::vector<COssAngaben> oss = {{550, "FR", ""}, {2000, "FR", ""}, {2000, "FR", ""}};
    const QStringList lines =
        Lines(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0), oss));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1],
              QStringLiteral(
                  ";;\"\";;\"Bestellung 1\";21,10;;8320;5,5;\"FR\";\"OSS\";\"EUR\";\"\";\"DE\""));
    EXPECT_EQ(lines[2],
              QStringLiteral(
                  ";;\"\";;\"Bestellung 1\";30,00;;8320;20;\"FR\";\"OSS\";\"EUR\";\"\";\"DE\""));
    EXPECT_EQ(CPlanBauer::Gruppen(sales, oss), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(CPlanBauer::Gruppen(sales, {}), (std::vector<int>{1, 1, 1}));
}

// An intra-EU delivery carries its buyer's VAT id in field 13 and an empty
// field 14; two buyers of one order number never share a line.
TEST(UStBuchungszeile, AnIntraEuDeliveryCarriesItsBuyersVatIdOnALineOfItsOwn) {
    QList<CVerkaufData> sales = {
        Imported("100,00", "8125", "Bestellung 1", 1), Imported("50,00", "8125", "Bestellung 1", 1),
        Imported("20,00", "8125", "Bestellung 1", 1), Imported("7,00", "8125", "Bestellung 2", 2)};
    sales[0].m_strUStIdKaeufer = QStringLiteral("FR40303265045");
    sales[1].m_strUStIdKaeufer = QStringLiteral("FR40303265045");
    sales[2].m_strUStIdKaeufer = QStringLiteral("IT00743110157");
    const QStringList lines =
        Lines(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0)));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral(";;\"\";;\"Bestellung 1\";150,00;;8125;0;\"\";\"\";\"EUR\";"
                                       "\"FR40303265045\";\"\""));
    EXPECT_EQ(lines[2], QStringLiteral(";;\"\";;\"Bestellung 1\";20,00;;8125;0;\"\";\"\";\"EUR\";"
                                       "\"IT00743110157\";\"\""));
    // Without a VAT id the line keeps its twelve fields.
    EXPECT_EQ(lines[3], QStringLiteral(";;\"\";;\"Bestellung 2\";7,00;;8125;0;\"\";\"\";\"EUR\""));
}

TEST(UStBuchungszeile, WithoutOssDataTheTextIsByteIdentical) {
    QList<CVerkaufData> sales = {Imported("20,00", "8400", "Bestellung 1", 1),
                                 Imported("5,00", "8400", "Bestellung 1", 1),
                                 Imported("7,50", "8401", "Erstattung 2", 2)};
    const QString plain =
        CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0));
    EXPECT_EQ(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0), {}),
              plain);
    const std::vector<COssAngaben> none(3);
    EXPECT_EQ(CBookingText::Build(SettlementHeader("150,00", "12,00"), sales, CLDString(0.0), none),
              plain);
    for (const QString& line : Lines(plain))
        EXPECT_TRUE(line.endsWith(QStringLiteral(";0;\"\";\"\";\"EUR\""))) << line.toStdString();
}

} // namespace
