#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_zuordnung.h"

#include "support/qt_printers.h"
#include "support/settlement_report.h"

#include <gtest/gtest.h>

namespace {

using testreport::Report;
using testreport::Row;

CImportKonten Konten() {
    return {QStringLiteral("8400"), QStringLiteral("8402"), QStringLiteral("1525")};
}

// What a sale shows in the list: number, booking text, account, price,
// shipping and Amazon's fees.
QString Describe(const CVerkaufData& v) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(v.m_nVerkaufNr)
        .arg(v.m_strBuchungstext, v.m_strKonto, v.m_strVerkaufspreis, v.m_strVersandkosten,
             v.m_strGebuehrenAbrechnung);
}

QList<CVerkaufData> Map(const std::vector<Row>& rows) {
    Report report;
    report.total = QStringLiteral("0,00");
    report.rows = rows;
    CAbrechnungsLeser::Ergebnis read = CAbrechnungsLeser::Lesen(report.Utf8());
    EXPECT_TRUE(read.m_bGelesen) << qPrintable(read.m_strFehler);
    return CAbrechnungsZuordnung::Verkaeufe(read.m_abrechnung, Konten());
}

struct MapCase {
    const char* rule;
    std::vector<Row> rows;
    QStringList sales; // Describe() of each sale, in list order
};

class Mapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(Mapping, FollowsTheRule) {
    const MapCase& c = GetParam();
    const QList<CVerkaufData> sales = Map(c.rows);
    QStringList got;
    qint64 netCents = 0;
    for (const CVerkaufData& sale : sales) {
        got << Describe(sale);
        EXPECT_TRUE(sale.m_bGebuehrenAusAbrechnung) << c.rule;
        CLDString gross, fees, net;
        ComputeSaleFees(sale, CLDString(15.0), gross, fees, net);
        netCents += qRound64(net.GetValue() * 100);
    }
    EXPECT_EQ(got, c.sales) << c.rule;
    // Nothing is dropped: the net amounts add up to the rows' amounts.
    qint64 rowCents = 0;
    for (const Row& row : c.rows)
        rowCents += *CAbrechnungsLeser::BetragInCent(row.amount, CZahlenstil::Europaeisch);
    EXPECT_EQ(netCents, rowCents) << c.rule;
}

const char* kOrder = "302-1111111-1111111";
const char* kOrder2 = "302-2222222-2222222";

INSTANTIATE_TEST_SUITE_P(
    Rules, Mapping,
    ::testing::Values(
        MapCase{"an order item: price, shipping, fees",
                testreport::OrderItem(kOrder, "A1", "54,20", "4,90", "-8,13", "-0,99"),
                {"1|Bestellung 302-1111111-1111111|8400|54,20|4,90|9,12"}},
        MapCase{"tax rows and the withheld tax that cancels them, promotions",
                {{"Order", kOrder, "A1", "ItemPrice", "Principal", "45,55"},
                 {"Order", kOrder, "A1", "ItemPrice", "Tax", "8,65"},
                 {"Order", kOrder, "A1", "ItemPrice", "Shipping", "4,12"},
                 {"Order", kOrder, "A1", "ItemPrice", "ShippingTax", "0,78"},
                 {"Order", kOrder, "A1", "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal",
                  "-8,65"},
                 {"Order", kOrder, "A1", "ItemWithheldTax", "MarketplaceFacilitatorVAT-Shipping",
                  "-0,78"},
                 {"Order", kOrder, "A1", "Promotion", "Principal", "-5,00"},
                 {"Order", kOrder, "A1", "Promotion", "Shipping", "-4,12"},
                 {"Order", kOrder, "A1", "ItemFees", "Commission", "-6,08"},
                 {"Order", kOrder, "A1", "ItemFees", "FBAPerUnitFulfillmentFee", "-3,05"},
                 {"Order", kOrder, "A1", "ItemFees", "DigitalServicesFee", "-0,18"},
                 {"Order", kOrder, "A1", "ItemFees", "ShippingChargeback", "-4,12"}},
                {"1|Bestellung 302-1111111-1111111|8338|40,55|0,00|13,43"}},
        MapCase{"two items of one order share the text and the sale number",
                [] {
                    std::vector<Row> rows =
                        testreport::OrderItem(kOrder, "A1", "10,00", "0,00", "-1,50", "0,00");
                    testreport::Append(rows, testreport::OrderItem(kOrder, "A2", "20,00", "0,00",
                                                                   "-3,00", "0,00"));
                    return rows;
                }(),
                {"1|Bestellung 302-1111111-1111111|8400|10,00|0,00|1,50",
                 "1|Bestellung 302-1111111-1111111|8400|20,00|0,00|3,00"}},
        MapCase{"rows of an order spread over the file still make adjacent sales",
                {{"Order", kOrder, "A1", "ItemPrice", "Principal", "10,00"},
                 {"Order", kOrder2, "B1", "ItemPrice", "Principal", "7,00"},
                 {"Order", kOrder, "A2", "ItemPrice", "Principal", "20,00"},
                 {"Order", kOrder, "A1", "ItemFees", "Commission", "-1,50"}},
                {"1|Bestellung 302-1111111-1111111|8400|10,00|0,00|1,50",
                 "1|Bestellung 302-1111111-1111111|8400|20,00|0,00|0,00",
                 "2|Bestellung 302-2222222-2222222|8400|7,00|0,00|0,00"}},
        MapCase{"a refund: negative price, fees come back, refund commission charged",
                {{"Refund", kOrder, "A1", "ItemPrice", "Principal", "-54,20"},
                 {"Refund", kOrder, "A1", "ItemPrice", "Shipping", "-4,90"},
                 {"Refund", kOrder, "A1", "ItemFees", "Commission", "8,13"},
                 {"Refund", kOrder, "A1", "ItemFees", "RefundCommission", "-1,63"}},
                {"1|Erstattung 302-1111111-1111111|8402|-54,20|-4,90|-6,50"}},
        MapCase{"an order and its refund in one report are two sales",
                [] {
                    std::vector<Row> rows =
                        testreport::OrderItem(kOrder, "A1", "54,20", "0,00", "-8,13", "0,00");
                    rows.push_back({"Refund", kOrder, "A1", "ItemPrice", "Principal", "-54,20"});
                    rows.push_back({"Refund", kOrder, "A1", "ItemFees", "Commission", "8,13"});
                    return rows;
                }(),
                {"1|Bestellung 302-1111111-1111111|8400|54,20|0,00|8,13",
                 "2|Erstattung 302-1111111-1111111|8402|-54,20|0,00|-8,13"}},
        MapCase{"reserves: the amount as price on the reserve account",
                {{"other-transaction", "", "", "other-transaction",
                  "Previous Reserve Amount Balance", "120,45"},
                 {"other-transaction", "", "", "other-transaction", "Current Reserve Amount",
                  "-98,10"}},
                {"1|Previous Reserve Amount Balance|1525|120,45|0,00|0,00",
                 "2|Current Reserve Amount|1525|-98,10|0,00|0,00"}},
        MapCase{"Amazon's fees are fees; rows sharing a description are numbered apart",
                {{"other-transaction", "", "", "other-transaction", "Subscription Fee", "-39,00"},
                 {"Subscription Fee", "", "", "other-transaction", "Subscription Fee", "-39,00"},
                 {"other-transaction", "", "", "other-transaction", "Storage Fee", "-3,10"},
                 {"other-transaction", "", "", "FBA Inventory Placement Service Fee",
                  "FBAInboundTransportationFee", "-1,20"}},
                {"1|Subscription Fee|8400|0,00|0,00|39,00",
                 "2|Subscription Fee (2)|8400|0,00|0,00|39,00", "3|Storage Fee|8400|0,00|0,00|3,10",
                 "4|FBAInboundTransportationFee|8400|0,00|0,00|1,20"}},
        MapCase{"advertising and reimbursements each in one sale on their own account",
                {{"ServiceFee", "", "", "Cost of Advertising", "TransactionTotalAmount", "-12,34"},
                 {"other-transaction", "", "", "other-transaction", "FBA Inventory Reimbursement",
                  "15,00"},
                 {"ServiceFee", "", "", "Cost of Advertising", "TransactionTotalAmount", "-0,66"},
                 {"other-transaction", kOrder, "", "FBA Inventory Reimbursement",
                  "WAREHOUSE_DAMAGE", "7,50"},
                 {"SAFE-T reimbursement", kOrder2, "", "other-transaction", "SAFE-T reimbursement",
                  "20,00"}},
                {"1|Werbekosten Amazon|4600|-13,00|0,00|0,00",
                 "2|Erstattungen Amazon|2742|42,50|0,00|0,00"}},
        MapCase{"fees Amazon charged too much come back as fees; lost stock stays damages",
                {{"other-transaction", kOrder, "", "FBA Inventory Reimbursement",
                  "INCORRECT_FEES_ITEMS", "2,40"},
                 {"other-transaction", kOrder2, "", "FBA Inventory Reimbursement", "WAREHOUSE_LOST",
                  "9,00"}},
                {"1|INCORRECT_FEES_ITEMS 302-1111111-1111111|8400|0,00|0,00|-2,40",
                 "2|Erstattungen Amazon|2742|9,00|0,00|0,00"}},
        MapCase{"customers' money goes where refunds go, with its order id",
                {{"Chargeback Refund", kOrder, "A1", "ItemPrice", "Principal", "-20,00"},
                 {"Chargeback Refund", kOrder, "A1", "ItemFees", "Commission", "3,00"},
                 {"A-to-z Guarantee Claim", kOrder2, "B1", "ItemPrice", "Principal", "-10,00"}},
                {"1|Rückbelastung 302-1111111-1111111|8402|-20,00|0,00|-3,00",
                 "2|A-bis-z-Garantie 302-2222222-2222222|8402|-10,00|0,00|0,00"}},
        MapCase{"liquidation proceeds are revenue, its fees are fees",
                {{"Liquidations", kOrder, "A1", "other-transaction", "Liquidations", "14,00"},
                 {"Liquidations", kOrder, "A1", "other-transaction", "LiquidationsBrokerageFee",
                  "-1,40"}},
                {"1|Liquidation 302-1111111-1111111|8400|14,00|0,00|1,40"}},
        MapCase{"a row nobody mapped goes to the clearing account on its own",
                {{"Payable to Amazon", "", "", "", "", "-7,00"},
                 {"other-transaction", kOrder, "", "other-transaction", "Something New", "2,00"},
                 {"other-transaction", kOrder, "", "other-transaction", "Something New", "3,00"}},
                {"1|Payable to Amazon|1590|-7,00|0,00|0,00",
                 "2|Something New 302-1111111-1111111|1590|2,00|0,00|0,00",
                 "3|Something New 302-1111111-1111111 (2)|1590|3,00|0,00|0,00"}},
        MapCase{"an unknown amount type on an order item is a fee of that item",
                {{"Order", kOrder, "A1", "ItemPrice", "Principal", "30,00"},
                 {"Order", kOrder, "A1", "SomethingNew", "Whatever", "-2,00"}},
                {"1|Bestellung 302-1111111-1111111|8400|30,00|0,00|2,00"}},
        MapCase{"lower-case transaction types are the same types",
                {{"order", kOrder, "A1", "itemprice", "principal", "30,00"},
                 {"refund", kOrder, "A1", "itemprice", "principal", "-30,00"}},
                {"1|Bestellung 302-1111111-1111111|8400|30,00|0,00|0,00",
                 "2|Erstattung 302-1111111-1111111|8402|-30,00|0,00|0,00"}},
        MapCase{
            "names in any case, with and without umlauts, go where their words say",
            {{"ORDER", kOrder, "A1", "ITEMPRICE", "PRINCIPAL", "30,00"},
             {"Order", kOrder, "A1", "ITEMPRICE", "SHIPPING", "4,90"},
             {"Order", kOrder, "A1", "promotion", "Versandrabatt shipping für Prime", "-1,00"},
             {"Order", kOrder, "A1", "ItemPrice", "Übergröße", "2,00"},
             {"Order", kOrder, "A1", "ItemFeeß", "Commission", "-3,00"},
             {"other-transaction", "", "", "other-transaction", "CURRENT RESERVE AMOUNT", "-5,00"},
             {"other-transaction", "", "", "other-transaction", "Rücklage (reserve)", "6,00"}},
            {"1|Bestellung 302-1111111-1111111|8400|32,00|3,90|3,00",
             "2|CURRENT RESERVE AMOUNT|1525|-5,00|0,00|0,00",
             "3|Rücklage (reserve)|1525|6,00|0,00|0,00"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(AbrechnungsZuordnung, CountsTheRowsOnTheClearingAccount) {
    Report report;
    report.total = QStringLiteral("0,00");
    report.rows = {{"Payable to Amazon", "", "", "", "", "-7,00"},
                   {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-39,00"},
                   {"Mystery", "", "", "Mystery", "Mystery", "1,00"}};
    CAbrechnungsLeser::Ergebnis read = CAbrechnungsLeser::Lesen(report.Utf8());
    ASSERT_TRUE(read.m_bGelesen);
    CZuordnungsBericht bericht;
    CAbrechnungsZuordnung::Verkaeufe(read.m_abrechnung, Konten(), &bericht);
    EXPECT_EQ(bericht.m_nKlaerungsZeilen, 2);
}

TEST(AbrechnungsZuordnung, ThousandsOfOrdersAreNumberedInOrder) {
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i)
        testreport::Append(rows, testreport::OrderItem(QStringLiteral("302-%1").arg(i), "A",
                                                       "10,00", "1,00", "-1,50", "-0,99"));
    const QList<CVerkaufData> sales = Map(rows);
    ASSERT_EQ(sales.size(), 3000);
    for (int i = 0; i < sales.size(); ++i) {
        EXPECT_EQ(sales[i].m_nVerkaufNr, i + 1);
        EXPECT_EQ(sales[i].m_strBuchungstext, QStringLiteral("Bestellung 302-%1").arg(i));
    }
}

} // namespace
