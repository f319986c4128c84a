#include "sales/reconciliation.h"
#include "sales/sale_numbering.h"

#include <gtest/gtest.h>

namespace {

QList<CVerkaufData> WithTexts(std::initializer_list<const char*> texts) {
    QList<CVerkaufData> sales;
    for (const char* text : texts) {
        CVerkaufData sale;
        sale.m_strBuchungstext = QString::fromUtf8(text);
        sales.append(sale);
    }
    return sales;
}

std::vector<int> Numbers(const QList<CVerkaufData>& sales) {
    std::vector<int> numbers;
    for (const auto& sale : sales)
        numbers.push_back(sale.m_nVerkaufNr);
    return numbers;
}

TEST(RenumberSales, SaleNumbersFollowBookingTexts) {
    struct Case {
        std::initializer_list<const char*> texts;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {{"X", "Y", "x"}, {1, 2, 1}}, {{"Bestellung 1", "  bestellung 1 \t"}, {1, 1}},
        {{"", ""}, {1, 2}},           {{"  ", "A", " "}, {1, 2, 3}},
        {{"Ä", "ä"}, {1, 2}},         {{"A", "B", "C", "b"}, {1, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        QList<CVerkaufData> sales = WithTexts(c.texts);
        RenumberSales(sales);
        EXPECT_EQ(Numbers(sales), c.numbers);
    }
}

TEST(RenumberSales, DeletingTheOnlyProductSaleOfASaleClosesTheGap) {
    QList<CVerkaufData> sales = WithTexts({"A", "B", "C", "B"});
    RenumberSales(sales);
    sales.removeAt(0);
    RenumberSales(sales);
    EXPECT_EQ(Numbers(sales), (std::vector<int>{1, 2, 1}));
}

// RenumberSales looks texts up in a table; GetSaleNumber on the growing
// array is the rule it must keep, with mixed case, blanks and empty texts.
TEST(RenumberSales, AgreesWithGetSaleNumberOnAGrowingArray) {
    const char* texts[] = {"A", " a", "", "B", "b ", "ä", "Ä", "  ", "c", "A", "", "C"};
    QList<CVerkaufData> sales;
    for (int i = 0; i < 600; ++i) {
        CVerkaufData sale;
        sale.m_strBuchungstext = QString::fromUtf8(texts[(i * 7) % std::size(texts)]) +
                                 (i % 5 == 0 ? QString() : QString::number(i % 13));
        sales.append(sale);
    }
    QList<CVerkaufData> expected;
    for (CVerkaufData sale : sales) {
        sale.m_nVerkaufNr = GetSaleNumber(expected, sale.m_strBuchungstext, -1);
        expected.append(sale);
    }
    RenumberSales(sales);
    EXPECT_EQ(Numbers(sales), Numbers(expected));
}

// The fixed fee is charged per sale typed by hand; a sale of Amazon's report
// has it in its fee figure. A sale that mixes both still counts once.
TEST(ZahlDerVerkaeufeMitFesterGebuehr, CountsOnlySalesWithATypedProductSale) {
    struct Case {
        std::initializer_list<std::pair<const char*, bool>> sales; // text, imported
        int expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{{"A", false}, {"B", false}, {"a", false}}, 2},
        {{{"A", true}, {"B", true}, {"", true}}, 0},
        {{{"A", true}, {"B", false}, {"A", false}, {"C", true}}, 2},
        {{{"", false}, {"", false}, {"X", true}}, 2},
    };
    for (const Case& c : cases) {
        QList<CVerkaufData> sales;
        for (const auto& [text, imported] : c.sales) {
            CVerkaufData sale;
            sale.m_strBuchungstext = QString::fromUtf8(text);
            sale.m_bGebuehrenAusAbrechnung = imported;
            sales.append(sale);
        }
        RenumberSales(sales);
        EXPECT_EQ(ZahlDerVerkaeufeMitFesterGebuehr(sales), c.expected);
    }
}

TEST(GetSaleNumber, SkipsTheGivenIndex) {
    QList<CVerkaufData> sales = WithTexts({"A", "B"});
    RenumberSales(sales);
    EXPECT_EQ(GetSaleNumber(sales, QStringLiteral("a"), -1), 1);
    EXPECT_EQ(GetSaleNumber(sales, QStringLiteral("a"), 0), 3);
    EXPECT_EQ(GetSaleNumber(sales, QStringLiteral("C"), -1), 3);
}

TEST(VerkaufNrText, TwoDigitsAtLeast) {
    EXPECT_EQ(VerkaufNrText(1), QStringLiteral("01"));
    EXPECT_EQ(VerkaufNrText(12), QStringLiteral("12"));
    EXPECT_EQ(VerkaufNrText(123), QStringLiteral("123"));
}

struct TotalsCase {
    const char* name;
    const char* payout;
    QStringList sums;
    QStringList fees;
    int sales;
    const char* vat;
    const char* fixedFee;
    const char* summeSummen;
    const char* festeGebuehren;
    const char* gebuehren;
    const char* rest;
};

class Totals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(Totals, ReconcileThePayout) {
    const TotalsCase& c = GetParam();
    const CAbgleichSummen t = BerechneAbgleich(QString::fromUtf8(c.payout), c.sums, c.fees, c.sales,
                                               CLDString(QString::fromUtf8(c.vat)),
                                               CLDString(QString::fromUtf8(c.fixedFee)));
    EXPECT_EQ(t.summeSummen, QString::fromUtf8(c.summeSummen)) << c.name;
    EXPECT_EQ(t.summeFesteGebuehren, QString::fromUtf8(c.festeGebuehren)) << c.name;
    EXPECT_EQ(t.summeGebuehren, QString::fromUtf8(c.gebuehren)) << c.name;
    EXPECT_EQ(t.restbetrag, QString::fromUtf8(c.rest)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Totals,
    ::testing::Values(
        TotalsCase{"two sales",
                   "27,90",
                   {"18,00", "12,18"},
                   {"5,00", "3,31"},
                   2,
                   "15,00",
                   "0,99",
                   "30,18",
                   "2,28",
                   "10,59",
                   "0,00"},
        TotalsCase{"one sale",
                   "27,90",
                   {"18,00", "12,18"},
                   {"5,00", "3,31"},
                   1,
                   "15,00",
                   "0,99",
                   "30,18",
                   "1,14",
                   "9,45",
                   "-1,14"},
        TotalsCase{
            "empty list", "12,34", {}, {}, 0, "15,00", "0,99", "0,00", "0,00", "0,00", "12,34"},
        TotalsCase{"powerseller",
                   "30,18",
                   {"18,00", "12,18"},
                   {"5,00", "3,31"},
                   2,
                   "15,00",
                   "0,00",
                   "30,18",
                   "0,00",
                   "8,31",
                   "0,00"}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
