// The VAT treatment of an item: from the settlement's rows and marketplace,
// decided by Amazon's VAT report where it is given; the accounts of the
// treatments and of Amazon's fees.
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/ust_behandlung.h"
#include "settlement/ust_bericht_leser.h"
#include "support/case_name.h"
#include "support/temp_environment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// What a failed comparison of the counts shows.
void PrintTo(const CUStZaehler& z, std::ostream* os) {
    *os << "{posten " << z.m_nPosten << ", unklar " << z.m_nUnklar << ", abweichend "
        << z.m_nAbweichend << ", geklaert " << z.m_nGeklaert << ", ohne " << z.m_nOhneEintrag
        << ", mehrdeutig " << z.m_nMehrdeutig << ", zugeordnet " << z.m_nZugeordnet << ", lokal "
        << z.m_nLokal << ", einbehalten EU " << z.m_nEinbehaltenEU << "}";
}

namespace {

// One settlement row as the case tables write it. It stays a plain aggregate without constructors,
// so a row can be given as a brace list and a whole item as a list of such lists.
struct Row {
    // Row type and description hold ASCII text because Posten converts them with fromLatin1. Upper
    // and lower case make no difference to the classification: "itemprice" with "PRINCIPAL" is
    // expected to count like "ItemPrice" with "Principal".
    const char* betragsart;
    const char* beschreibung;
    // Signed cents, seen from the seller: a sale's price is positive, a fee or tax withheld from
    // it negative. A refund turns the signs round, so the withheld 190 comes back as plus 190.
    qint64 cent;
};

// Builds the item by adding the rows one after another, fees included, so that leaving out the
// fees is the job of the code under test and not of the table. An empty list yields an item to
// which nothing was added.
CUStPosten Posten(const std::vector<Row>& rows) {
    CUStPosten posten;
    for (const Row& r : rows)
        posten.Hinzufuegen(QString::fromLatin1(r.betragsart), QString::fromLatin1(r.beschreibung),
                           r.cent);
    return posten;
}

// ---- From the settlement alone ---------------------------------------------

struct AbrechnungCase {
    // Must differ from case to case within one instantiation, since googletest refuses two
    // parameterised tests with the same name.
    const char* name;
    // UTF-16, so that a QStringView can be laid over the literal without a conversion. An empty
    // literal stands for a settlement that names no marketplace.
    const char16_t* marktplatz;
    // Promotion and withheld rows matter as much as the price rows: the first lower the net that
    // the rate is measured on, the second turn the treatment into one where Amazon owes the tax.
    std::vector<Row> rows;
    // Country, rate and scheme in one text, for example "FR 5,5 OSS" with a decimal comma. A lone
    // "?" means that no treatment was found, and "Amazon" without country or rate that the tax was
    // withheld but no rate fitted.
    const char* kurztext; // the list's "USt" column
    // The reason for a "?"; a case with any other short text expects Nicht here. The two columns
    // have to be changed together.
    CUStUnklar unklar;
    // In cents, with brutto = ust + netto in each case, refunds included: -1190 = -190 + -1000.
    // The split is also expected where the treatment is unclear, as in 1130 = 130 + 1000 for the
    // unfitting 13 %. Where Amazon withheld the tax, ust is 0 and both other amounts are the net.
    qint64 brutto, ust, netto;
};

// Needs no state of its own; it only ties the case type to the suite, and each test gets its case
// through GetParam.
class AusAbrechnung : public ::testing::TestWithParam<AbrechnungCase> {};

// Runs the decision from rows and marketplace alone and compares treatment, reason and all three
// amounts. The amounts are checked beside the text because a right label with a wrong split would
// still book wrong money.
TEST_P(AusAbrechnung, ClassifiesTheItemAndSplitsItsAmount) {
    const AbrechnungCase& c = GetParam();
    // The view does not own its text. That holds here because the case points at a string literal,
    // which lives as long as the program.
    const CUStErgebnis e = CUStBehandlung::AusAbrechnung(Posten(c.rows), QStringView(c.marktplatz));
    EXPECT_EQ(e.m_angabe.Kurztext(), QString::fromLatin1(c.kurztext));
    EXPECT_EQ(e.m_unklar, c.unklar);
    // No report takes part in this path, so the flag has to stay false even for a clear result.
    EXPECT_FALSE(e.m_bAusBericht);
    EXPECT_EQ(e.m_nBruttoCent, c.brutto);
    // The tax the seller owes, not the tax the buyer paid: with 65 and 21 charged and the same 86
    // withheld, this is 0.
    EXPECT_EQ(e.m_nUStCent, c.ust);
    EXPECT_EQ(e.m_nNettoCent, c.netto);
}

// The two fee rows show that fees move no amount: with both of them present, 1000 + 190 + 200 + 38
// is still expected as 1428 gross.
const Row kKommission{"ItemFees", "Commission", -230};
const Row kAbschluss{"ItemFees", "FixedClosingFee", -81};
using U = CUStUnklar;

// The rate follows from tax and net in whole cents, so it rarely divides evenly: 935 at 7 % is
// 65.45 and matches 65, 1896 at 5.5 % is 104.28 and matches 104. With a promotion, 342 on 2000 -
// 200 = 1800 is exactly 19 %; without that row 342 on 2000 is 17.1 % and fits nothing. Withheld
// tax leaves 935 + 65 + 299 + 21 - 65 - 21 = 1234. For 2 cents on 20, rounding leaves more than
// one French rate possible, so the answer is SatzMehrdeutig and not the nearest rate.
INSTANTIATE_TEST_SUITE_P(
    UStBehandlung, AusAbrechnung,
    ::testing::Values(
        AbrechnungCase{"domestic 19 with shipping, fees passed over",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1000},
                        {"ItemPrice", "Tax", 190},
                        {"ItemPrice", "Shipping", 200},
                        {"ItemPrice", "ShippingTax", 38},
                        kKommission,
                        kAbschluss},
                       "DE 19",
                       U::Nicht,
                       1428,
                       228,
                       1200},
        AbrechnungCase{"domestic 7 book",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 935}, {"ItemPrice", "Tax", 65}, kKommission},
                       "DE 7",
                       U::Nicht,
                       1000,
                       65,
                       935},
        AbrechnungCase{"gift wrap counts",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1000},
                        {"ItemPrice", "Tax", 190},
                        {"ItemPrice", "GiftWrap", 100},
                        {"ItemPrice", "GiftWrapTax", 19}},
                       "DE 19",
                       U::Nicht,
                       1309,
                       209,
                       1100},
        AbrechnungCase{"domestic 7 on a round net",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 70}},
                       "DE 7",
                       U::Nicht,
                       1070,
                       70,
                       1000},
        AbrechnungCase{"amazon fr 20 is oss",
                       u"Amazon.fr",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 200}, kKommission},
                       "FR 20 OSS",
                       U::Nicht,
                       1200,
                       200,
                       1000},
        AbrechnungCase{"amazon fr 5 5 book is oss",
                       u"Amazon.fr",
                       {{"ItemPrice", "Principal", 1896}, {"ItemPrice", "Tax", 104}},
                       "FR 5,5 OSS",
                       U::Nicht,
                       2000,
                       104,
                       1896},
        AbrechnungCase{"amazon it 22",
                       u"Amazon.it",
                       {{"ItemPrice", "Principal", 819}, {"ItemPrice", "Tax", 180}},
                       "IT 22 OSS",
                       U::Nicht,
                       999,
                       180,
                       819},
        AbrechnungCase{"amazon com be 21",
                       u"Amazon.com.be",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 210}},
                       "BE 21 OSS",
                       U::Nicht,
                       1210,
                       210,
                       1000},
        // The case of the issue: 7 % charged and withheld by Amazon.
        AbrechnungCase{"withheld 7 on amazon de, amazon owes it, the line carries the net",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 935},
                        {"ItemPrice", "Tax", 65},
                        {"ItemPrice", "Shipping", 299},
                        {"ItemPrice", "ShippingTax", 21},
                        {"ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal", -65},
                        {"ItemWithheldTax", "MarketplaceFacilitatorVAT-Shipping", -21},
                        kKommission},
                       "DE 7 Amazon",
                       U::Nicht,
                       1234,
                       0,
                       1234},
        AbrechnungCase{"low value goods tax",
                       u"Amazon.fr",
                       {{"ItemPrice", "Principal", 1000},
                        {"ItemPrice", "Tax", 200},
                        {"ItemWithheldTax", "LowValueGoodsTax-Principal", -200}},
                       "FR 20 Amazon",
                       U::Nicht,
                       1000,
                       0,
                       1000},
        AbrechnungCase{"withheld without a fitting rate still amazon",
                       u"Non-Amazon",
                       {{"ItemPrice", "Principal", 1000},
                        {"ItemPrice", "Tax", 170},
                        {"ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal", -170}},
                       "Amazon",
                       U::Nicht,
                       1000,
                       0,
                       1000},
        AbrechnungCase{"refund domestic 19",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", -1000},
                        {"ItemPrice", "Tax", -190},
                        {"ItemFees", "RefundCommission", -46}},
                       "DE 19",
                       U::Nicht,
                       -1190,
                       -190,
                       -1000},
        AbrechnungCase{"refund domestic 7",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", -1000}, {"ItemPrice", "Tax", -70}},
                       "DE 7",
                       U::Nicht,
                       -1070,
                       -70,
                       -1000},
        AbrechnungCase{"refund withheld",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", -1000},
                        {"ItemPrice", "Tax", -190},
                        {"ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal", 190}},
                       "DE 19 Amazon",
                       U::Nicht,
                       -1000,
                       0,
                       -1000},
        AbrechnungCase{"refund oss fr",
                       u"Amazon.fr",
                       {{"ItemPrice", "Principal", -1000}, {"ItemPrice", "Tax", -200}},
                       "FR 20 OSS",
                       U::Nicht,
                       -1200,
                       -200,
                       -1000},
        AbrechnungCase{"promotion reduces the net the tax was charged on",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 2000},
                        {"ItemPrice", "Tax", 342},
                        {"Promotion", "Principal", -200}},
                       "DE 19",
                       U::Nicht,
                       2142,
                       342,
                       1800},
        AbrechnungCase{"promotion with its own tax row",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 2000},
                        {"ItemPrice", "Tax", 380},
                        {"Promotion", "Principal", -200},
                        {"Promotion", "TaxDiscount", -38},
                        {"Promotion", "Shipping", -299},
                        {"ItemPrice", "Shipping", 299},
                        {"ItemPrice", "ShippingTax", 57},
                        {"Promotion", "ShippingTaxDiscount", -57}},
                       "DE 19",
                       U::Nicht,
                       2142,
                       342,
                       1800},
        AbrechnungCase{"a promotion forgotten would not fit",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 2000}, {"ItemPrice", "Tax", 342}},
                       "?",
                       U::SatzPasstNicht,
                       2342,
                       342,
                       2000},
        AbrechnungCase{"no tax rows",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1190}, kKommission},
                       "?",
                       U::KeineSteuerzeilen,
                       1190,
                       0,
                       1190},
        AbrechnungCase{"a rate of 13 fits nothing on amazon de",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 130}},
                       "?",
                       U::SatzPasstNicht,
                       1130,
                       130,
                       1000},
        AbrechnungCase{"amazon de at the austrian 20",
                       u"Amazon.de",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 200}},
                       "?",
                       U::SatzPasstNicht,
                       1200,
                       200,
                       1000},
        AbrechnungCase{"a marketplace outside the eu",
                       u"Amazon.co.uk",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 200}},
                       "?",
                       U::MarktplatzUnbekannt,
                       1200,
                       200,
                       1000},
        AbrechnungCase{"no marketplace",
                       u"",
                       {{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 190}},
                       "?",
                       U::MarktplatzUnbekannt,
                       1190,
                       190,
                       1000},
        AbrechnungCase{"too small to tell two french rates apart",
                       u"Amazon.fr",
                       {{"ItemPrice", "Principal", 20}, {"ItemPrice", "Tax", 2}},
                       "?",
                       U::SatzMehrdeutig,
                       22,
                       2,
                       20},
        AbrechnungCase{"names in any case",
                       u"amazon.DE",
                       {{"itemprice", "PRINCIPAL", 1000}, {"ITEMPRICE", "tax", 190}},
                       "DE 19",
                       U::Nicht,
                       1190,
                       190,
                       1000}),
    CaseNameFromText());

// ---- The VAT report decides ---------------------------------------------------

const CUStBericht& Bericht() {
    // A function-local static, so the file is read once, at the first call, and the cases of a run
    // share the result. The lambda returns a value, which rules out the ASSERT macros: they return
    // without one and compile only in void functions.
    static const CUStBericht bericht = [] {
        // The path is made by joining adjacent literals, so the macro must expand to a string
        // literal. The cases below depend on the order numbers, SKUs and amounts in this file.
        QFile file(QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/ust/ustbericht_2026_12.csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        CUStBerichtLeser::Ergebnis r = CUStBerichtLeser::Lesen(file.readAll());
        EXPECT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
        // The move is written out because a member of a local object is not moved implicitly on
        // return; without it the whole report would be copied.
        return std::move(r.m_bericht);
    }();
    // The reference stays valid until the program ends, so a test may pass the address of the
    // report on to Entscheiden.
    return bericht;
}

// One item together with the key it is looked up by, the answer expected and the counters it
// should leave behind.
struct BerichtCase {
    const char* name;
    // Looked up in the report's transactions. A number the report does not have leaves the
    // settlement's answer in force and raises the count for missing entries.
    const char* bestellNr;
    // May be empty. It matters where an order has several items: for the same rows of 935 and 65,
    // order 900-0000006-0000006 gives "DE 19" with SKU-SPIEL and "DE 7" without a SKU, where the
    // net singles out the item.
    const char* sku;
    // Chooses between the report's refunds and its sales. Order 900-0000007-0000007 is found with
    // true, while the same order asked for as a sale counts as missing.
    bool erstattung;
    const char16_t* marktplatz;
    std::vector<Row> rows;
    const char* kurztext;
    // False whenever the settlement's own answer stands, be it that the order is missing or that
    // several entries fit. The short text alone can't show this, since both sources may give the
    // same one.
    bool ausBericht;
    // Filled by position, so the values depend on the order in which CUStZaehler declares its
    // members. A member inserted there shifts the numbers of each case.
    CUStZaehler zaehler; // expected after this one item
};

// Like the fixture above it carries no state; the report comes from Bericht and the counters are
// local to each test.
class MitBericht : public ::testing::TestWithParam<BerichtCase> {};

// How an item is counted depends on both answers. If settlement and report agree, only posten and
// zugeordnet rise. If the settlement was clear but the report says otherwise, abweichend rises
// too: 19 % domestic against a responsible marketplace. If the settlement was unclear and the
// report settles it, geklaert rises and unklar stays 0, as for the export without tax rows. An
// entry that can't be singled out raises mehrdeutig and leaves zugeordnet at 0.
TEST_P(MitBericht, TheReportDecidesAndDisagreementsAreCounted) {
    const BerichtCase& c = GetParam();
    // Starts at zero for each case, so the comparison below shows the effect of exactly one item.
    CUStZaehler zaehler;
    const CUStErgebnis e = CUStBehandlung::Entscheiden(
        Posten(c.rows), QStringView(c.marktplatz), &Bericht(), c.erstattung,
        QString::fromLatin1(c.bestellNr), QString::fromLatin1(c.sku), zaehler);
    // The report's treatment where an entry was matched, otherwise the settlement's.
    EXPECT_EQ(e.m_angabe.Kurztext(), QString::fromLatin1(c.kurztext));
    EXPECT_EQ(e.m_bAusBericht, c.ausBericht);
    // Compares all counters at once, so a counter that rises by mistake fails the case as well. On
    // failure googletest prints both sides through the PrintTo above, which it finds because that
    // stands in the namespace of the counter type.
    EXPECT_EQ(zaehler, c.zaehler);
    // Whoever decides, the line books the settlement's money.
    EXPECT_EQ(e.m_nBruttoCent, Posten(c.rows).BruttoCent());
}

// 190 on 1000 is 19 %, a clear domestic sale on Amazon.de. With order 900-0000006-0000006 and no
// SKU its net of 1000 singles out neither item, so this answer stays and mehrdeutig counts 1.
const std::vector<Row> kDe19{{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 190}};
// 65 on 935 reads as 7 %, and the net of 935 is also what picks the matching one of the two items
// in order 900-0000006-0000006.
const std::vector<Row> kDe7{{"ItemPrice", "Principal", 935}, {"ItemPrice", "Tax", 65}};
// 20 % is unclear on Amazon.de but an OSS sale on Amazon.fr. The same rows therefore serve for a
// clarified item on the one marketplace and for a disagreement on the other.
const std::vector<Row> kFr20{{"ItemPrice", "Principal", 1000}, {"ItemPrice", "Tax", 200}};
// Has no tax row at all, which leaves the settlement without an answer. If the report has the
// order this counts as geklaert, if not as both unklar and missing.
const std::vector<Row> kOhneSteuer{{"ItemPrice", "Principal", 5000}};

// posten, unklar, abweichend, geklaert, ohne eintrag, mehrdeutig, zugeordnet,
// lokal, einbehalten auf einem EU-Marktplatz
INSTANTIATE_TEST_SUITE_P(
    UStBehandlung, MitBericht,
    ::testing::Values(BerichtCase{"agrees on domestic 7",
                                  "900-0000001-0000001",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kDe7,
                                  "DE 7",
                                  true,
                                  {1, 0, 0, 0, 0, 0, 1, 0, 0}},
                      BerichtCase{"french 20 on amazon de clarified as oss",
                                  "900-0000002-0000002",
                                  "SKU-TASSE",
                                  false,
                                  u"Amazon.de",
                                  kFr20,
                                  "FR 20 OSS",
                                  true,
                                  {1, 0, 0, 1, 0, 0, 1, 0, 0}},
                      BerichtCase{"marketplace responsible overrides domestic 19",
                                  "900-0000003-0000003",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kDe19,
                                  "DE 19 Amazon",
                                  true,
                                  {1, 0, 1, 0, 0, 0, 1, 0, 1}},
                      BerichtCase{"export outside the eu",
                                  "900-0000004-0000004",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kOhneSteuer,
                                  "Ausfuhr",
                                  true,
                                  {1, 0, 0, 1, 0, 0, 1, 0, 0}},
                      BerichtCase{"intra eu to a business",
                                  "900-0000005-0000005",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  {{"ItemPrice", "Principal", 10000}, {"ItemPrice", "Tax", 0}},
                                  "AT IG",
                                  true,
                                  {1, 0, 0, 1, 0, 0, 1, 0, 0}},
                      BerichtCase{"two items of one order told apart by sku",
                                  "900-0000006-0000006",
                                  "SKU-SPIEL",
                                  false,
                                  u"Amazon.de",
                                  kDe7,
                                  "DE 19",
                                  true,
                                  {1, 0, 1, 0, 0, 0, 1, 0, 0}},
                      BerichtCase{"two items of one order told apart by net",
                                  "900-0000006-0000006",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kDe7,
                                  "DE 7",
                                  true,
                                  {1, 0, 0, 0, 0, 0, 1, 0, 0}},
                      BerichtCase{"two items neither sku nor net singles out",
                                  "900-0000006-0000006",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kDe19,
                                  "DE 19",
                                  false,
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0}},
                      BerichtCase{"refund found among the refunds",
                                  "900-0000007-0000007",
                                  "",
                                  true,
                                  u"Amazon.fr",
                                  {{"ItemPrice", "Principal", -1000}, {"ItemPrice", "Tax", -200}},
                                  "FR 20 OSS",
                                  true,
                                  {1, 0, 0, 0, 0, 0, 1, 0, 0}},
                      BerichtCase{"a sale is no refund",
                                  "900-0000007-0000007",
                                  "",
                                  false,
                                  u"Amazon.fr",
                                  kFr20,
                                  "FR 20 OSS",
                                  false,
                                  {1, 0, 0, 0, 1, 0, 0, 0, 0}},
                      // Shipped from a French warehouse to a French buyer: a
                      // domestic sale in France, never an OSS sale.
                      BerichtCase{"sold within france from a warehouse there",
                                  "900-0000008-0000008",
                                  "",
                                  false,
                                  u"Amazon.fr",
                                  kFr20,
                                  "FR 20 lokal",
                                  true,
                                  {1, 0, 1, 0, 0, 0, 1, 1, 0}},
                      BerichtCase{"missing from the report keeps the settlements answer",
                                  "900-9999999-9999999",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kDe19,
                                  "DE 19",
                                  false,
                                  {1, 0, 0, 0, 1, 0, 0, 0, 0}},
                      BerichtCase{"missing and unclear",
                                  "900-9999999-9999999",
                                  "",
                                  false,
                                  u"Amazon.de",
                                  kOhneSteuer,
                                  "?",
                                  false,
                                  {1, 1, 0, 0, 1, 0, 0, 0, 0}}),
    CaseNameFromText());

// The layout of earlier years: names for countries, no scheme column. The
// countries decide, and a departure Saldino cannot read is not guessed.
// An intra-EU delivery takes its buyer's VAT id along; one whose VAT id is
// no usable number is still booked tax-free, and counted for the import box.
TEST(UStBehandlung, AnIntraEuDeliveryCarriesTheBuyersVatIdOrIsCountedWithoutOne) {
    // Shared by both decisions of this test, so the counts add up: 0 after the delivery with a VAT
    // id, 1 after the one without.
    CUStZaehler zaehler;
    // A tax row of 0 and a net of 100,00, the amount that the hand-written report below carries as
    // 100.00.
    const std::vector<Row> rows = {{"ItemPrice", "Principal", 10000}, {"ItemPrice", "Tax", 0}};
    // The order that the case table above expects as "AT IG"; here the kind and the buyer's number
    // are looked at instead of the text.
    const CUStErgebnis mit = CUStBehandlung::Entscheiden(
        Posten(rows), u"Amazon.de", &Bericht(), false, u"900-0000005-0000005", u"", zaehler);
    EXPECT_EQ(mit.m_angabe.m_art, CUStArt::IGLieferung);
    EXPECT_EQ(mit.m_strUStIdKaeufer, QStringLiteral("ATU13585627"));
    // Checked before the second decision, because afterwards the counter could not tell which of
    // the two items raised it.
    EXPECT_EQ(zaehler.m_nIGOhneUStId, 0);

    // A report of one sale, from Germany to a French buyer at rate 0. The literals join into two
    // lines, header and data, so the values must keep the order of the column names: "FR 403"
    // falls under BUYER_VAT_NUMBER, after the FR for its country. That number is too short to be a
    // French VAT id.
    CUStBerichtLeser::Ergebnis r = CUStBerichtLeser::Lesen(
        "TRANSACTION_TYPE,TRANSACTION_EVENT_ID,SELLER_SKU,TAX_REPORTING_SCHEME,"
        "TAX_COLLECTION_RESPONSIBILITY,SALE_DEPART_COUNTRY,SALE_ARRIVAL_COUNTRY,"
        "BUYER_VAT_NUMBER_COUNTRY,BUYER_VAT_NUMBER,PRICE_OF_ITEMS_VAT_RATE_PERCENT,"
        "TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL,TRANSACTION_CURRENCY_CODE\n"
        "SALE,X,S,REGULAR,SELLER,DE,FR,FR,FR 403,0,100.00,EUR\n");
    // Stops here if the text was not read, as the decision below would then say nothing about the
    // VAT id.
    ASSERT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    r.m_bericht.Indizieren();
    // Passes the address of the local report, which outlives the call. The SKU is left empty
    // although the row has "S"; the order number X alone finds its single entry.
    const CUStErgebnis ohne = CUStBehandlung::Entscheiden(Posten(rows), u"Amazon.de", &r.m_bericht,
                                                          false, u"X", u"", zaehler);
    // The unusable number changes neither kind nor result of the decision; it only empties the VAT
    // id and raises the counter.
    EXPECT_EQ(ohne.m_angabe.m_art, CUStArt::IGLieferung);
    EXPECT_TRUE(ohne.m_strUStIdKaeufer.isEmpty());
    EXPECT_EQ(zaehler.m_nIGOhneUStId, 1);
}

// Calls AusBericht directly with entries made by hand, so neither the lookup nor the counters take
// part. The scheme is simply left unset in them.
TEST(UStBehandlung, AReportWithoutTheSchemeColumnIsDecidedByTheCountries) {
    // The three countries go in as the report may spell them, in full English names or as codes in
    // either case.
    struct Fall {
        const char16_t* steuerland;
        const char16_t* abgang;
        const char16_t* ankunft;
        const char* kurztext;
        // The country the goods left from, as a code. It is expected only for the OSS sales; local
        // and unclear results leave it empty.
        const char* ursprung;
    };
    // A blank departure is taken as Germany, so a French arrival becomes an OSS sale from DE. The
    // same country at both ends is a local sale. ATLANTIS can't be read, and SWITZERLAND is a real
    // country but outside the EU; both end in "?" and not in a guess, although tax country and
    // arrival would fit.
    const Fall faelle[] = {
        {u"FRANCE", u"", u"FRANCE", "FR 20 OSS", "DE"},
        {u"FRANCE", u"POLAND", u"FRANCE", "FR 20 OSS", "PL"},
        {u"FRANCE", u"FRANCE", u"FRANCE", "FR 20 lokal", ""},
        {u"fr", u"cz", u"FR", "FR 20 OSS", "CZ"},
        {u"FRANCE", u"ATLANTIS", u"FRANCE", "?", ""},
        {u"FRANCE", u"SWITZERLAND", u"FRANCE", "?", ""},
    };
    // The same item serves all cases, 200 on 1000, so a different result can only come from the
    // countries.
    CUStPosten posten;
    posten.Hinzufuegen(u"ItemPrice", u"Principal", 1000);
    posten.Hinzufuegen(u"ItemPrice", u"Tax", 200);
    for (const Fall& f : faelle) {
        // A new entry on each pass, so that no country of the case before is carried over.
        CUStBerichtsEintrag e;
        e.m_strSteuerland = f.steuerland;
        e.m_strAbgangsland = f.abgang;
        e.m_strAnkunftsland = f.ankunft;
        // The rate in hundredths of a percent: 2000 is expected to show as "FR 20". This scale
        // leaves room for rates such as 5.5 %, which would be 550.
        e.m_nSatz = 2000;
        e.m_nUStCent = 200;
        const CUStErgebnis r = CUStBehandlung::AusBericht(posten, e);
        // The departure labels a failure because it differs in each of the cases, while the tax
        // country is France throughout.
        const std::string fall = QString::fromUtf16(f.abgang).toStdString();
        EXPECT_EQ(r.m_angabe.Kurztext(), QString::fromLatin1(f.kurztext)) << fall;
        EXPECT_EQ(r.m_strUrsprung, QString::fromLatin1(f.ursprung)) << fall;
    }
}

// Passes nullptr for the report, which is allowed and means that the settlement's answer is taken
// for each item.
TEST(UStBehandlung, WithoutAReportTheSettlementDecidesAndUnclearItemsAreCounted) {
    CUStZaehler zaehler;
    // The empty item has to name its type: the compiler deduces the list's element type from its
    // members, and a bare pair of braces would give it nothing to go by.
    for (const std::vector<Row>& rows : {kDe19, kOhneSteuer, kFr20, std::vector<Row>{}})
        CUStBehandlung::Entscheiden(Posten(rows), u"Amazon.de", nullptr, false, u"1", u"", zaehler);
    // The empty item is counted here too, so posten is the number of calls and not the number of
    // items that book something.
    EXPECT_EQ(zaehler.m_nPosten, 4);
    // Without tax rows and the French rate on Amazon.de; an item of 0,00 books nothing.
    EXPECT_EQ(zaehler.m_nUnklar, 2);
    // With no report there is nothing an item could be missing from, so this stays 0 even for the
    // unclear ones.
    EXPECT_EQ(zaehler.m_nOhneEintrag, 0);
}

// ---- Accounts ------------------------------------------------------------------

TEST(UStBehandlung, EachTreatmentBooksOnItsAccount) {
    CAmazonEinstellungen settings; // the shipped defaults
    // The first two accounts are the import's revenue and refund accounts; the accounts of the
    // other treatments come from the settings.
    const CUStKonten konten = CUStKonten::Aus(CImportKonten{"8400", "8401", "1360"}, settings);
    // The account expected for each kind, once for a sale and once for a refund.
    struct Case {
        CUStArt art;
        const char* order;
        const char* refund;
    };
    // Only Inland19 and Unklar use the import's accounts, and only they separate sales from
    // refunds. An unclear item thus books like a domestic one at 19 %. The other kinds book both
    // directions on one account, so changing the import's refund account must not move them.
    const Case cases[] = {
        {CUStArt::Inland19, "8400", "8401"},    {CUStArt::Unklar, "8400", "8401"},
        {CUStArt::Inland7, "8300", "8300"},     {CUStArt::OSS, "8320", "8320"},
        {CUStArt::IGLieferung, "8125", "8125"}, {CUStArt::Ausfuhr, "8120", "8120"},
        {CUStArt::DurchAmazon, "8338", "8338"}};
    for (const Case& c : cases) {
        // Names the kind by its number in a failure message. The cast is needed because a scoped
        // enumeration does not convert to a printable type by itself.
        SCOPED_TRACE(static_cast<int>(c.art));
        // Country and rate are left empty on purpose: for these kinds the account has to follow
        // from the kind alone.
        EXPECT_EQ(CUStBehandlung::Konto(CUStAngabe{c.art, {}, 0}, false, konten), c.order);
        EXPECT_EQ(CUStBehandlung::Konto(CUStAngabe{c.art, {}, 0}, true, konten), c.refund);
    }
    // An empty refund account books refunds on the revenue account, as before.
    const CUStKonten ohne = CUStKonten::Aus(CImportKonten{"8400", "", "1360"}, settings);
    // With "8400" and an empty refund account, a refund at 19 % is expected on 8400 and not on an
    // empty account name.
    EXPECT_EQ(CUStBehandlung::Konto(CUStAngabe{CUStArt::Inland19, {}, 0}, true, ohne), "8400");
}

// The account follows from two inputs, the end of the settlement and whether there is a VAT id.
struct GebuehrenCase {
    const char* name;
    QDate ende;
    // Must be 0 or 1: the test builds the opposite setting as 1 - ustId, and any other number
    // would not give an opposite.
    int ustId;
    const char* konto;
};

// Stateless as well; each test builds its own settings, so changing the VAT id flag in one can't
// reach another.
class Gebuehrenkonto : public ::testing::TestWithParam<GebuehrenCase> {};

// Before August 2024 Amazon invoiced from Luxembourg: reverse charge with a
// VAT id, non-deductible VAT without one (a 2018 settlement's 16,56 of fees
// must not reach Kennzahl 66); from then on German input VAT.
TEST_P(Gebuehrenkonto, ByTheSettlementsDateAndTheVatId) {
    // Starts from the defaults, which supply both the fee accounts and the date of the switch that
    // the cases rely on.
    CAmazonEinstellungen settings;
    settings.m_nUStId = GetParam().ustId;
    // Called with two arguments, the choice rests on the setting m_nUStId.
    EXPECT_EQ(CUStBehandlung::GebuehrenkontoImport(settings, GetParam().ende),
              QString::fromLatin1(GetParam().konto));
    // The dialog's check box decides, not the file's value.
    settings.m_nUStId = 1 - GetParam().ustId;
    // The setting now says the opposite of the argument, and the result must not change. For the
    // 2018 case with a VAT id the argument is 1 and the setting 0: 3123 is right, while 3100 would
    // show that the setting had been used.
    EXPECT_EQ(CUStBehandlung::GebuehrenkontoImport(settings, GetParam().ende, GetParam().ustId),
              QString::fromLatin1(GetParam().konto));
}

// The neighbouring days fix the border: 31 July 2024 still belongs to the old rule, 1 August
// already to the new one. After the border the VAT id no longer matters, so both cases expect
// 3106. An invalid date, meaning that the end is unknown, is treated like a date after the switch.
INSTANTIATE_TEST_SUITE_P(
    UStBehandlung, Gebuehrenkonto,
    ::testing::Values(
        GebuehrenCase{"2018 with vat id", QDate(2018, 3, 14), 1, "3123"},
        GebuehrenCase{"2018 without vat id", QDate(2018, 3, 14), 0, "3100"},
        GebuehrenCase{"the day before the switch with vat id", QDate(2024, 7, 31), 1, "3123"},
        GebuehrenCase{"the day before the switch without vat id", QDate(2024, 7, 31), 0, "3100"},
        GebuehrenCase{"on the switch day with vat id", QDate(2024, 8, 1), 1, "3106"},
        GebuehrenCase{"on the switch day without vat id", QDate(2024, 8, 1), 0, "3106"},
        GebuehrenCase{"2024 after the switch", QDate(2024, 12, 16), 1, "3106"},
        GebuehrenCase{"unknown end", QDate(), 0, "3106"}),
    CaseNameFromText());

// An emptied account must not lead to a booking without an account, so each of the three falls
// back to the default it had.
TEST(UStBehandlung, AFeeAccountLeftEmptyKeepsItsDefault) {
    CAmazonEinstellungen settings;
    // Blanks count as empty. A test for a zero-length text alone would take these two spaces for
    // an account.
    settings.m_strGegenkonto13bEU = QStringLiteral("  ");
    settings.m_strGegenkonto.clear();
    settings.m_strGegenkontoDeUSt.clear();
    // The three calls reach one emptied setting each: before the switch with a VAT id, before it
    // without one, and after it.
    EXPECT_EQ(CUStBehandlung::GebuehrenkontoImport(settings, QDate(2020, 1, 31), true), "3123");
    EXPECT_EQ(CUStBehandlung::GebuehrenkontoImport(settings, QDate(2020, 1, 31), false), "3100");
    EXPECT_EQ(CUStBehandlung::GebuehrenkontoImport(settings, QDate(2025, 1, 31), true), "3106");
}

// Two halves: first the shipped file is held against the defaults in the code, then small files of
// its own show how the switch date is read and what happens to keys that are absent.
TEST(UStBehandlung, SettingsGiveTheNewKeysAndTheSwitchDate) {
    // Supplies the directory for the settings file written below and therefore has to live until
    // the end of the test.
    TempEnvironment env;
    const QString shipped = QStringLiteral(SALDINO_SOURCE_DIR "/resources/settings.ini");
    // The defaults are written down twice, in the code and in the shipped file. Comparing the two
    // makes a change to only one of them fail here.
    const CAmazonEinstellungen defaults;
    const CAmazonEinstellungen read = ReadAmazonEinstellungen(shipped);
    EXPECT_EQ(read.m_strErloeskonto7, defaults.m_strErloeskonto7);
    EXPECT_EQ(read.m_strErloeskontoOSS, defaults.m_strErloeskontoOSS);
    EXPECT_EQ(read.m_strErloeskontoIG, defaults.m_strErloeskontoIG);
    EXPECT_EQ(read.m_strErloeskontoAusfuhr, defaults.m_strErloeskontoAusfuhr);
    EXPECT_EQ(read.m_strErloeskontoDurchAmazon, defaults.m_strErloeskontoDurchAmazon);
    // From here on the shipped file is checked against fixed values, so a change made to file and
    // code alike is still noticed.
    EXPECT_EQ(read.m_strGegenkontoDeUSt, "3106");
    EXPECT_EQ(read.m_strGegenkonto13bEU, "3123");
    EXPECT_EQ(read.m_strErloeskontoAuslandLokal, "8339");
    EXPECT_EQ(read.m_dateGebuehrenDeUStAb, QDate(2024, 8, 1));

    const QString path = env.root() + QStringLiteral("/settings.ini");
    // Only a real date in the form day.month.year is accepted. 2025-03-15 has the wrong form and
    // 31.02.2025 does not exist; both leave the default of 1 August 2024 in place instead of an
    // invalid date.
    for (const auto& [text, date] :
         {std::pair{"15.03.2025", QDate(2025, 3, 15)}, std::pair{"2025-03-15", QDate(2024, 8, 1)},
          std::pair{"31.02.2025", QDate(2024, 8, 1)}}) {
        // The same path is written anew on each pass; truncating makes sure that nothing of the
        // previous text remains behind the new one.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written as UTF-8 because the section name and both keys contain characters outside
        // ASCII. The date is put in for %1 before the conversion.
        file.write(QStringLiteral("[Amazon® Marketplace® Saldino]\nErlöskonto_OSS=8321\n"
                                  "Amazongebühren_mit_deutscher_USt_ab=%1\n")
                       .arg(QLatin1String(text))
                       .toUtf8());
        // Closing flushes Qt's write buffer. Without it the reader, which opens the path on its
        // own, could find an empty file.
        file.close();
        const CAmazonEinstellungen values = ReadAmazonEinstellungen(path);
        EXPECT_EQ(values.m_dateGebuehrenDeUStAb, date) << text;
        // A rejected date must not spoil the rest of the file: 8321 from the same section is
        // expected on all three passes.
        EXPECT_EQ(values.m_strErloeskontoOSS, "8321");
        // This key is not in the file, so its default has to survive the reading.
        EXPECT_EQ(values.m_strErloeskonto7, "8300");
    }
}

} // namespace
