#include "sales/verkauf_data.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FeeCase {
    const char* price;
    const char* shipping;
    const char* percent;
    const char* closing;
    int withoutClosingFee;
    const char* vat;
    const char* gross;
    const char* fees;
    const char* net;
};

void PrintTo(const FeeCase& c, std::ostream* os) {
    *os << c.price << " + " << c.shipping << ", " << c.percent << " %, " << c.closing
        << (c.withoutClosingFee ? " (ohne)" : "") << ", VAT " << c.vat;
}

class ComputeSaleFeesTable : public ::testing::TestWithParam<FeeCase> {};

TEST_P(ComputeSaleFeesTable, MatchesWorkedExample) {
    const FeeCase& c = GetParam();
    CVerkaufData sale;
    sale.m_strVerkaufspreis = QString::fromUtf8(c.price);
    sale.m_strVersandkosten = QString::fromUtf8(c.shipping);
    sale.m_strProvision = QString::fromUtf8(c.percent);
    sale.m_strAbschlussgebuehr = QString::fromUtf8(c.closing);
    sale.m_bOhneAbschlussgebuehr = c.withoutClosingFee;
    const CVerkaufData before = sale;
    CLDString gross, fees, net;
    ComputeSaleFees(sale, CLDString(QString::fromUtf8(c.vat)), gross, fees, net);
    EXPECT_EQ(gross, QString::fromUtf8(c.gross));
    EXPECT_EQ(fees, QString::fromUtf8(c.fees));
    EXPECT_EQ(net, QString::fromUtf8(c.net));
    EXPECT_EQ(sale, before);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ComputeSaleFeesTable,
    ::testing::Values(
        FeeCase{"20,00", "3,00", "15,00", "1,35", 0, "15,00", "23,00", "5,00", "18,00"},
        FeeCase{"20,00", "3,00", "15,00", "0,00", 1, "15,00", "23,00", "3,97", "19,03"},
        FeeCase{"20,00", "3,00", "15,00", "1,35", 0, "0,00", "23,00", "4,35", "18,65"},
        FeeCase{"12,49", "3,00", "15,00", "1,01", 0, "15,00", "15,49", "3,31", "12,18"},
        FeeCase{"9,99", "3,00", "7,00", "0,00", 1, "15,00", "12,99", "1,05", "11,94"},
        FeeCase{"1.000,00", "0,00", "10,50", "0,00", 0, "17,00", "1.000,00", "122,90", "877,10"},
        FeeCase{"0,00", "0,00", "15,00", "1,35", 0, "15,00", "0,00", "1,55", "-1,55"},
        // The gross rate is rounded first: 12,075 % becomes 12,08 %.
        FeeCase{"1.000,00", "0,00", "10,50", "0,00", 0, "15,00", "1.000,00", "120,80", "879,20"},
        // The record decides the closing fee, not the check box.
        FeeCase{"20,00", "3,00", "15,00", "1,35", 1, "15,00", "23,00", "5,52", "17,48"},
        // An empty record.
        FeeCase{"", "", "", "", 0, "15,00", "0,00", "0,00", "0,00"}));

// A sale from Amazon's settlement report keeps Amazon's fee figure: neither
// the VAT rate nor the commission or closing-fee terms change it.
TEST(ComputeSaleFees, ImportedSaleKeepsAmazonsFees) {
    struct Case {
        const char* price;
        const char* shipping;
        const char* amazonFees;
        const char* vat;
        const char* gross;
        const char* fees;
        const char* net;
    };
    const Case cases[] = {
        {"54,20", "4,90", "9,86", "15,00", "59,10", "9,86", "49,24"},
        {"54,20", "4,90", "9,86", "0,00", "59,10", "9,86", "49,24"},
        // A refund: negative price, a net fee refund.
        {"-54,20", "0,00", "-7,35", "17,00", "-54,20", "-7,35", "-46,85"},
        // A charge of its own: only fees.
        {"0,00", "0,00", "39,00", "15,00", "0,00", "39,00", "-39,00"},
        // A reserve or a credit: no fees at all.
        {"-120,45", "", "", "15,00", "-120,45", "0,00", "-120,45"},
    };
    for (const Case& c : cases) {
        CVerkaufData sale;
        sale.m_strVerkaufspreis = QString::fromUtf8(c.price);
        sale.m_strVersandkosten = QString::fromUtf8(c.shipping);
        sale.m_strProvision = QStringLiteral("15,00");
        sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
        sale.m_bGebuehrenAusAbrechnung = true;
        sale.m_strGebuehrenAbrechnung = QString::fromUtf8(c.amazonFees);
        CLDString gross, fees, net;
        ComputeSaleFees(sale, CLDString(QString::fromUtf8(c.vat)), gross, fees, net);
        EXPECT_EQ(gross, QString::fromUtf8(c.gross)) << c.price;
        EXPECT_EQ(fees, QString::fromUtf8(c.fees)) << c.price;
        EXPECT_EQ(net, QString::fromUtf8(c.net)) << c.price;

        // The same terms typed by hand are computed as ever.
        sale.m_bGebuehrenAusAbrechnung = false;
        ComputeSaleFees(sale, CLDString(QString::fromUtf8(c.vat)), gross, fees, net);
        EXPECT_NE(fees, QString::fromUtf8(c.fees)) << c.price;
    }
}

TEST(CVerkaufData, DefaultIsEmpty) {
    const CVerkaufData sale;
    EXPECT_TRUE(sale.m_strBuchungstext.isEmpty());
    EXPECT_EQ(sale.m_nVerkaufNr, 0);
    EXPECT_EQ(sale.m_bOhneAbschlussgebuehr, 0);
    EXPECT_TRUE(sale.HatBerechneteGebuehren());
    EXPECT_TRUE(sale.m_strGebuehrenAbrechnung.isEmpty());
}

} // namespace
