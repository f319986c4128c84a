#include "posting/account_number.h"
#include "posting/booking_text.h"
#include "support/verkauf_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(BookingText, WorkedExampleGivesTheFourLines) {
    const QList<CVerkaufData> sales = {
        TypedSale("20,00", "8400", "Bestellung 1", 1, "3,00", "15,00", "1,35"),
        TypedSale("12,49", "8400", "Bestellung 2", 2, "3,00", "15,00", "1,01")};
    const QString text =
        CBookingText::Build(WorkedExampleHeader(), sales, CLDString(QStringLiteral("15,00")));
    EXPECT_EQ(text, QStringLiteral("15.03.2010;16.03.2010;\"AZ\";17;\"Amazon "
                                   "Auszahlung\";27,90;1200;0;0;\"\";\"\";\"EUR\"\n"
                                   ";;\"\";;\"Bestellung 1\";23,00;;8400;0;\"\";\"\";\"EUR\"\n"
                                   ";;\"\";;\"Bestellung 2\";15,49;;8400;0;\"\";\"\";\"EUR\"\n"
                                   ";;\"\";;\"Gebühren Amazon\";-10,59;;3100;0;\"\";\"\";\"EUR\""));
}

// Which sales share a line is the plan builder's rule, tested where it is
// (test_buchungsplan.cpp); the text prints the plan's lines as they are.

// A sale from Amazon's settlement report that holds only a charge has a gross
// of 0,00; its line would book nothing and is left out, while its fee is in
// the fee line. Typed lists never reach this.
TEST(BookingText, LinesOfZeroAreLeftOut) {
    auto imported = [](const char* price, const char* fees, const char* text, int verkaufNr) {
        CVerkaufData sale = ImportedSale(text, price, fees, "");
        sale.m_nVerkaufNr = verkaufNr;
        return sale;
    };
    BookingHeader header = WorkedExampleHeader();
    header.ueberwiesen = QStringLiteral("11,00");
    header.summeGebuehren = QStringLiteral("49,00");
    const QList<CVerkaufData> sales = {
        imported("60,00", "10,00", "Bestellung 1", 1),
        imported("0,00", "39,00", "Subscription Fee", 2),
        // An order and its refund in one group net to 0,00 as well.
        imported("5,00", "0,00", "Bestellung 3", 3),
        imported("-5,00", "0,00", "Bestellung 3", 3),
    };
    EXPECT_EQ(CBookingText::Build(header, sales, CLDString(15.0)),
              QStringLiteral("15.03.2010;16.03.2010;\"AZ\";17;\"Amazon "
                             "Auszahlung\";11,00;1200;0;0;\"\";\"\";\"EUR\"\n"
                             ";;\"\";;\"Bestellung 1\";60,00;;8400;0;\"\";\"\";\"EUR\"\n"
                             ";;\"\";;\"Gebühren Amazon\";-49,00;;3100;0;\"\";\"\";\"EUR\""));

    // Without fees the last split line is the last line, with no line feed after it.
    header.summeGebuehren = QStringLiteral("0,00");
    const QString text =
        CBookingText::Build(header, QList<CVerkaufData>{sales[0]}, CLDString(15.0));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"EUR\""))) << qPrintable(text);
    EXPECT_EQ(text.count(u'\n'), 1);
}

TEST(BookingText, NoCircleGivesQuotedEmptyField) {
    BookingHeader header = WorkedExampleHeader();
    header.belegkreis.clear();
    const QString text = CBookingText::Build(
        header, QList<CVerkaufData>{TypedSale("1,00", "8400", "x", 1)}, CLDString(0.0));
    EXPECT_TRUE(text.startsWith(QStringLiteral("15.03.2010;16.03.2010;\"\";17;")));
}

TEST(BookingText, QuotesAndLineBreaksCannotShiftFields) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"Müller; Bestellung", "\"Müller; Bestellung\""},
        {"Zoll 12\" Monitor", "\"Zoll 12\"\" Monitor\""},
        {"\"", "\"\"\"\""},
        {"zwei\r\nZeilen\nund mehr", "\"zwei Zeilen und mehr\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBookingText::Quoted(QString::fromUtf8(c.text)), QString::fromUtf8(c.field))
            << c.text;
}

TEST(AccountNumber, ReadsAsStrtol) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {{"8400", 8400},
                          {"08400", 8400},
                          {"", 0},
                          {"abc", 0},
                          {" 12x", 12},
                          {"-5", -5},
                          {"99999", 99999},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(AccountNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace
