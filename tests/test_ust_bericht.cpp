// Finding the VAT report's entry for an item of the settlement: by kind and
// order, narrowed by sku, and where the treatments differ by the net amount.
#include "settlement/ust_bericht.h"
#include "settlement/ust_bericht_leser.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using Vorgang = CUStBerichtsEintrag::Vorgang;
using Suche = CUStBericht::Suche;

const char kKopf[] = "TRANSACTION_TYPE,TRANSACTION_EVENT_ID,SELLER_SKU,TAX_REPORTING_SCHEME,"
                     "TAX_COLLECTION_RESPONSIBILITY,SALE_ARRIVAL_COUNTRY,"
                     "PRICE_OF_ITEMS_VAT_RATE_PERCENT,TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL,"
                     "TRANSACTION_CURRENCY_CODE\n";

// Puts the column names before the rows and parses the whole through the reader. A failed read is
// reported with the reader's message but doesn't stop the test, since EXPECT_TRUE is non-fatal;
// the lookups then run on whatever report came back.
CUStBericht Bericht(const QByteArray& zeilen) {
    CUStBerichtLeser::Ergebnis r = CUStBerichtLeser::Lesen(QByteArray(kKopf) + zeilen);
    EXPECT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    // The report is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(r.m_bericht);
}

// Line numbers as in the file: the column names are line 1.
const CUStBericht& Beispiel() {
    // Built on the first call and shared by the cases of Finden. They expect fixed line numbers,
    // so a new row belongs at the end: one put in earlier shifts the numbers of those after it.
    static const CUStBericht bericht = Bericht(
        // Order A: one entry, and a refund of it.
        "SALE,A,S1,REGULAR,SELLER,DE,0.19,10.00,EUR\n" // 2
        // Order B: sku S1 twice at 19 %, S2 at 7 %.
        "SALE,B,S1,REGULAR,SELLER,DE,0.19,10.00,EUR\n" // 3
        "SALE,B,S1,REGULAR,SELLER,DE,0.19,12.00,EUR\n" // 4
        "SALE,B,S2,REGULAR,SELLER,DE,0.07,10.00,EUR\n" // 5
        // Order C without skus: treatments that differ, told apart by net.
        "SALE,C,,REGULAR,SELLER,DE,0.19,10.00,EUR\n"        // 6
        "SALE,C,,REGULAR,SELLER,DE,0.07,20.00,\n"           // 7
        "SALE,C,,REGULAR,SELLER,DE,0.19,10.00,eur\n"        // 8
        "SALE,C,,REGULAR,SELLER,DE,0.07,30.00,GBP\n"        // 9
        "SALE,C,,UNION-OSS,SELLER,FR,0.20,40.00,EUR\n"      // 10
        "SALE,C,,REGULAR,SELLER,DE,0.07,40.00,EUR\n"        // 11
        "REFUND,A,S1,REGULAR,SELLER,DE,0.19,-10.00,EUR\n"); // 12
    return bericht;
}

// One lookup and its expected outcome. An empty sku stands for an item without one, and the net is
// in whole cents, so 1200 matches a row of 12.00.
struct FindenCase {
    const char* name;
    Vorgang vorgang;
    const char* bestellNr;
    const char* sku;
    qint64 nettoCent;
    Suche suche;
    int zeile; // of the entry found
};

class Finden : public ::testing::TestWithParam<FindenCase> {};

TEST_P(Finden, ChoosesTheEntryOfTheItem) {
    const FindenCase& c = GetParam();
    const CUStBericht::Fund fund = Beispiel().Finden(c.vorgang, QString::fromLatin1(c.bestellNr),
                                                     QString::fromLatin1(c.sku), c.nettoCent);
    EXPECT_EQ(fund.m_suche, c.suche);
    EXPECT_EQ(fund.m_pEintrag ? fund.m_pEintrag->m_nZeile : 0, c.zeile);
}

const Vorgang V = Vorgang::Verkauf;
const Vorgang E = Vorgang::Erstattung;

INSTANTIATE_TEST_SUITE_P(
    UStBericht, Finden,
    ::testing::Values(
        FindenCase{"an order of one entry whatever its net", V, "A", "", 99900, Suche::Gefunden, 2},
        FindenCase{"an sku the report lacks leaves the order", V, "A", "S9", 0, Suche::Gefunden, 2},
        FindenCase{"the refund among the refunds", E, "A", "", 1000, Suche::Gefunden, 12},
        FindenCase{"no order id", V, "", "", 1000, Suche::Fehlt, 0},
        FindenCase{"an order the report lacks", V, "Z", "", 1000, Suche::Fehlt, 0},
        FindenCase{"a sale is no refund", E, "B", "", 1000, Suche::Fehlt, 0},
        FindenCase{"the sku's entries agree: the first", V, "B", "S1", 0, Suche::Gefunden, 3},
        FindenCase{"the other sku", V, "B", "S2", 0, Suche::Gefunden, 5},
        FindenCase{"by net across skus that differ", V, "B", "", 1200, Suche::Gefunden, 4},
        FindenCase{"an unknown sku by net", V, "B", "S3", 1200, Suche::Gefunden, 4},
        FindenCase{"one net in two treatments", V, "B", "", 1000, Suche::Mehrdeutig, 0},
        FindenCase{"one net twice in one treatment: the last", V, "C", "", 1000, Suche::Gefunden,
                   8},
        FindenCase{"a refund's net of either sign, no currency is EUR", V, "C", "", -2000,
                   Suche::Gefunden, 7},
        FindenCase{"a net in another currency says nothing", V, "C", "", 3000, Suche::Mehrdeutig,
                   0},
        FindenCase{"one net, two treatments", V, "C", "", 4000, Suche::Mehrdeutig, 0},
        FindenCase{"no entry of the net", V, "C", "", 5000, Suche::Mehrdeutig, 0}),
    CaseNameFromText());

// One order of 32,000 items, half of them at 7 %: every item is found by its
// sku, and without one by its net. Each lookup is answered from the index;
// its speed is measured in bench_ust_bericht.
TEST(UStBericht, EveryItemOfAHugeOrderIsFound) {
    constexpr int kArtikel = 32000;
    QByteArray mitSku, ohneSku;
    for (int i = 0; i < kArtikel; ++i) {
        // Alternating rates keep the order's treatments from agreeing, so a lookup can't settle
        // for the order's first entry.
        const QByteArray satz = i % 2 ? "0.07" : "0.19";
        // Nets run from 1.00 to 32000.00 without a repeat, so each one points to a single entry.
        const QByteArray netto = QByteArray::number(i + 1) + ".00";
        mitSku += "SALE,G,SKU-" + QByteArray::number(i) + ",REGULAR,SELLER,DE," + satz + "," +
                  netto + ",EUR\n";
        ohneSku += "SALE,G,,REGULAR,SELLER,DE," + satz + "," + netto + ",EUR\n";
    }
    const CUStBericht nachSku = Bericht(mitSku);
    const CUStBericht nachNetto = Bericht(ohneSku);
    int gefunden = 0;
    for (int i = 0; i < kArtikel; ++i) {
        // No entry has net 0, so only the sku can lead to the right one here.
        const CUStBericht::Fund a = nachSku.Finden(V, u"G", QStringLiteral("SKU-%1").arg(i), 0);
        const CUStBericht::Fund b = nachNetto.Finden(V, u"G", {}, (i + 1) * 100LL);
        // Item i stands on line i + 2, after the column names. The pointer is read only once the
        // result is Gefunden. Counting the hits gives one failure at the end instead of up to
        // 32,000.
        if (a.m_suche == Suche::Gefunden && a.m_pEintrag->m_nZeile == i + 2 &&
            b.m_suche == Suche::Gefunden && b.m_pEintrag->m_nZeile == i + 2)
            ++gefunden;
    }
    EXPECT_EQ(gefunden, kArtikel);
}

// The buyer's VAT id as a booking line carries it, from the two columns as
// Amazon fills them.
struct UStIdCase {
    const char* name;
    const char16_t* nummer;
    const char16_t* land;
    // Empty where no id may be written.
    const char16_t* erwartet;
};

TEST(UStBericht, TheBuyersVatIdIsWrittenWithItsPrefixOrLeftOutWhenItIsNone) {
    // Blanks, dots and hyphens are dropped, but a slash voids the number. The country supplies a
    // missing prefix, with GR becoming EL, whereas XI stays although the country is GB. "FR 403"
    // shrinks to FR403, too short to be kept.
    const UStIdCase cases[] = {
        {"as it comes", u"ATU13585627", u"AT", u"ATU13585627"},
        {"number without prefix", u"U13585627", u"AT", u"ATU13585627"},
        {"blanks dots and small letters", u"fr 40.303-265 045", u"FR", u"FR40303265045"},
        {"greece by its country code", u"094259216", u"GR", u"EL094259216"},
        {"greece written GR", u"GR094259216", u"GR", u"EL094259216"},
        {"northern ireland", u"XI123456789", u"GB", u"XI123456789"},
        {"none", u"", u"FR", u""},
        {"no prefix and no country", u"40303265045", u"", u""},
        {"a german buyer", u"DE136695976", u"DE", u""},
        {"outside the eu", u"CHE-123.456.789", u"CH", u""},
        {"too long", u"FR4030326504512345", u"FR", u""},
        {"too short for the ZM", u"FR 403", u"FR", u""},
        {"a character no number has", u"FR40303265/45", u"FR", u""},
    };
    for (const UStIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh entry for each case, so no field carries over from the one before.
        CUStBerichtsEintrag e;
        e.m_strUStIdKaeufer = QStringView(c.nummer);
        e.m_strUStIdLand = QStringView(c.land);
        EXPECT_EQ(e.UStIdDesKaeufers(), QString::fromUtf16(c.erwartet));
    }
}

} // namespace
