// The VAT treatment wired through an import: each item of a settlement gets
// its treatment and that treatment's account, the VAT report decides where it
// is given, the counts reach the import box, OSS sales carry their country and
// rate into the booking text, which file is which is told by content, and
// the overview's figures are the sums of the lines that are posted.
#include "posting/booking_text.h"
#include "posting/plan_bauer.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/abrechnungs_uebersicht.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/import_dateien.h"
#include "settlement/import_hinweise.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/monatsteilung.h"
#include "settlement/ust_bericht_leser.h"
#include "support/case_name.h"
#include "support/settlement_report.h"
#include "support/verkauf_builder.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

void PrintTo(const CUStZaehler& z, std::ostream* os) {
    *os << "{posten " << z.m_nPosten << ", unklar " << z.m_nUnklar << ", abweichend "
        << z.m_nAbweichend << ", geklaert " << z.m_nGeklaert << ", ohne " << z.m_nOhneEintrag
        << ", mehrdeutig " << z.m_nMehrdeutig << ", zugeordnet " << z.m_nZugeordnet << ", lokal "
        << z.m_nLokal << ", einbehalten EU " << z.m_nEinbehaltenEU << ", IG ohne USt-IdNr. "
        << z.m_nIGOhneUStId << "}";
}

namespace {

using testreport::Report;
using testreport::Row;

CImportKonten Konten() {
    return CImportKontenVorgabe::Aus(CAmazonEinstellungen(), QStringLiteral("8400"));
}

CAbrechnung Lesen(const Report& report) {
    CAbrechnungsLeser::Ergebnis read = CAbrechnungsLeser::Lesen(report.Utf8());
    EXPECT_TRUE(read.m_bGelesen) << qPrintable(read.m_strFehler);
    return std::move(read.m_abrechnung);
}

const CUStBericht& Dezemberbericht() {
    static const CUStBericht bericht = [] {
        QFile file(QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/ust/ustbericht_2026_12.csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        CUStBerichtLeser::Ergebnis r = CUStBerichtLeser::Lesen(file.readAll());
        EXPECT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
        return std::move(r.m_bericht);
    }();
    return bericht;
}

Row R(const char* type, const char* order, const char* amountType, const char* description,
      const char* amount, const char* marketplace = "") {
    return Row{type, order, "I1", amountType, description, amount, marketplace, {}, {}};
}

// ---- The mapper: treatment, account, amount ------------------------------------

struct ItemCase {
    const char* name;
    std::vector<Row> rows;
    const char* kurztext; // the list's "USt" column
    const char* konto;
    const char* preis; // what the line books (price + shipping)
};

// How an item's rows make its treatment is tested where it is decided
// (test_ust_behandlung.cpp). Here: that the mapper hands each kind of row
// to it (shipping, a promotion, withheld tax, the marketplace column, a
// chargeback's transaction type), books the item on its treatment's account
// with the refund account for refunds, and leaves a reserve row untreated.
class Treatments : public ::testing::TestWithParam<ItemCase> {};

TEST_P(Treatments, EachItemGetsItsTreatmentAccountAndAmount) {
    const ItemCase& c = GetParam();
    Report report;
    report.total = QStringLiteral("0,00");
    report.rows = c.rows;
    const QList<CVerkaufData> sales = CAbrechnungsZuordnung::Verkaeufe(Lesen(report), Konten());
    ASSERT_EQ(sales.size(), 1);
    const CVerkaufData& v = sales.first();
    EXPECT_EQ(v.UStAngabe().Kurztext(), QString::fromUtf8(c.kurztext));
    EXPECT_EQ(v.m_strKonto, QString::fromLatin1(c.konto));
    const qint64 line =
        *CAbrechnungsLeser::BetragInCent(v.m_strVerkaufspreis, CZahlenstil::Europaeisch) +
        *CAbrechnungsLeser::BetragInCent(v.m_strVersandkosten, CZahlenstil::Europaeisch);
    EXPECT_EQ(CLDString::FormatiereCent(line), QString::fromLatin1(c.preis));
    EXPECT_EQ(v.m_strMonat, QStringLiteral("2026-12"));
}

const char* kO = "302-1111111-1111111";

INSTANTIATE_TEST_SUITE_P(
    UStVerdrahtung, Treatments,
    ::testing::Values(
        ItemCase{"DE19",
                 {R("Order", kO, "ItemPrice", "Principal", "10,00"),
                  R("Order", kO, "ItemPrice", "Tax", "1,90"),
                  R("Order", kO, "ItemPrice", "Shipping", "2,00"),
                  R("Order", kO, "ItemPrice", "ShippingTax", "0,38"),
                  R("Order", kO, "ItemFees", "Commission", "-1,50")},
                 "DE 19",
                 "8400",
                 "14,28"},
        ItemCase{"FR20OSS",
                 {R("Order", kO, "ItemPrice", "Principal", "10,00", "Amazon.fr"),
                  R("Order", kO, "ItemPrice", "Tax", "2,00", "Amazon.fr")},
                 "FR 20 OSS",
                 "8320",
                 "12,00"},
        ItemCase{"PromotionIncluded",
                 {R("Order", kO, "ItemPrice", "Principal", "30,00", "Amazon.it"),
                  R("Order", kO, "ItemPrice", "Tax", "4,40", "Amazon.it"),
                  R("Order", kO, "Promotion", "Principal", "-10,00", "Amazon.it")},
                 "IT 22 OSS",
                 "8320",
                 "24,40"},
        ItemCase{
            "AmazonOwesTheVatBooksTheNet",
            {R("Order", kO, "ItemPrice", "Principal", "10,00"),
             R("Order", kO, "ItemPrice", "Tax", "1,90"),
             R("Order", kO, "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal", "-1,90")},
            "DE 19 Amazon",
            "8338",
            "10,00"},
        ItemCase{"RefundDE19KeepsTheRefundAccount",
                 {R("Refund", kO, "ItemPrice", "Principal", "-10,00"),
                  R("Refund", kO, "ItemPrice", "Tax", "-1,90")},
                 "DE 19",
                 "8400",
                 "-11,90"},
        ItemCase{"ChargebackIsClassifiedToo",
                 {R("Chargeback Refund", kO, "ItemPrice", "Principal", "-10,00", "Amazon.fr"),
                  R("Chargeback Refund", kO, "ItemPrice", "Tax", "-2,00", "Amazon.fr")},
                 "FR 20 OSS",
                 "8320",
                 "-12,00"},
        ItemCase{"ReserveRowHasNoTreatment",
                 {Row{"other-transaction",
                      "",
                      "",
                      "other-transaction",
                      "Current Reserve Amount",
                      "-5,00",
                      {},
                      {},
                      {}}},
                 "",
                 "1360",
                 "-5,00"}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST(UStVerdrahtung, ARefundAccountOfItsOwnStaysForDomestic19Only) {
    CAmazonEinstellungen einstellungen;
    einstellungen.m_strErstattungskonto = QStringLiteral("8402");
    Report report;
    report.total = QStringLiteral("0,00");
    report.rows = {R("Refund", kO, "ItemPrice", "Principal", "-10,00"),
                   R("Refund", kO, "ItemPrice", "Tax", "-1,90"),
                   R("Refund", "302-2", "ItemPrice", "Principal", "-10,00"),
                   R("Refund", "302-2", "ItemPrice", "Tax", "-0,70")};
    const QList<CVerkaufData> sales = CAbrechnungsZuordnung::Verkaeufe(
        Lesen(report), CImportKontenVorgabe::Aus(einstellungen, QStringLiteral("8400")));
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].m_strKonto, QStringLiteral("8402"));
    EXPECT_EQ(sales[1].m_strKonto, QStringLiteral("8300"));
}

// ---- The counts and the VAT report -------------------------------------------------

// Orders of the December report: 1 is DE 7, 2 FR 20 under the OSS, 3 owed by
// Amazon, 4 an export; 9 is not in it.
Report Dezember() {
    Report report;
    report.start = QDate(2026, 12, 2);
    report.end = QDate(2026, 12, 16);
    report.total = QStringLiteral("32,60");
    report.rows = {
        // no Tax rows: unclear by the settlement, the report knows it as DE 7
        R("Order", "900-0000001-0000001", "ItemPrice", "Principal", "10,00"),
        // 19 % by the settlement, the report says FR 20 OSS: it wins
        R("Order", "900-0000002-0000002", "ItemPrice", "Principal", "10,00"),
        R("Order", "900-0000002-0000002", "ItemPrice", "Tax", "1,90"),
        // not in the report, no Tax rows: stays unclear
        R("Order", "900-0000099-0000099", "ItemPrice", "Principal", "10,70"),
    };
    return report;
}

TEST(UStVerdrahtung, TheVatReportDecidesAndTheImportCountsWhatItChanged) {
    const CAbrechnung abrechnung = Lesen(Dezember());
    const CAbrechnungsUebernahme ohne = CAbrechnungsUebernahme::Aus(abrechnung, Konten());
    EXPECT_EQ(ohne.m_ustZaehler, (CUStZaehler{3, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(ohne.m_bMitUStBericht);

    const CAbrechnungsUebernahme mit =
        CAbrechnungsUebernahme::Aus(abrechnung, Konten(), &Dezemberbericht());
    EXPECT_EQ(mit.m_ustZaehler, (CUStZaehler{3, 1, 1, 1, 1, 0, 2, 0, 0}));
    EXPECT_TRUE(mit.m_bMitUStBericht);
    EXPECT_TRUE(mit.m_bUStBerichtPasst);
    QStringList got;
    for (const CVerkaufData& v : mit.m_arrVerkaeufe)
        got << v.UStAngabe().Kurztext() + u'|' + v.m_strKonto;
    EXPECT_EQ(got, (QStringList{"DE 7|8300", "FR 20 OSS|8320", "?|8400"}));

    const QString box = CImportHinweise::Text(mit, CAmazonEinstellungen());
    EXPECT_TRUE(
        box.contains(QStringLiteral("1 Artikel der Abrechnung stehen nicht im Umsatzsteuer-")));
    EXPECT_TRUE(box.contains(
        QStringLiteral("Bei 1 Artikel(n) weicht der Umsatzsteuer-Transaktionsbericht")));
    EXPECT_TRUE(box.contains(
        QStringLiteral("Bei 1 Artikel(n) ist die umsatzsteuerliche Behandlung unklar")));
    EXPECT_FALSE(box.contains(QStringLiteral("nicht den ganzen Zeitraum")));
}

// The exemption of an intra-EU delivery needs the buyer's VAT id: the box
// says how many are booked without one, and only then.
TEST(UStVerdrahtung, DeliveriesWithoutAUsableBuyerVatIdAreNamedInTheImportBox) {
    CAbrechnungsUebernahme u = CAbrechnungsUebernahme::Aus(Lesen(Dezember()), Konten());
    const QString text = QStringLiteral("Achtung: 2 Artikel werden als steuerfreie "
                                        "innergemeinschaftliche Lieferung gebucht, aber der "
                                        "Umsatzsteuerbericht nennt keine brauchbare USt-IdNr.");
    EXPECT_FALSE(CImportHinweise::Text(u, CAmazonEinstellungen()).contains(QStringLiteral("IG")));
    u.m_ustZaehler.m_nIGOhneUStId = 2;
    const QString box = CImportHinweise::Text(u, CAmazonEinstellungen());
    EXPECT_TRUE(box.contains(text)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Steuerbefreiung ist gefährdet")));
}

TEST(UStVerdrahtung, AVatReportOfAnotherPeriodIsSaidPlainly) {
    Report report = Dezember();
    report.start = QDate(2026, 11, 2);
    report.end = QDate(2026, 11, 16);
    for (Row& row : report.rows)
        row.posted = QDate(2026, 11, 10);
    const CAbrechnungsUebernahme u =
        CAbrechnungsUebernahme::Aus(Lesen(report), Konten(), &Dezemberbericht());
    EXPECT_FALSE(u.m_bUStBerichtPasst);
    EXPECT_TRUE(CImportHinweise::Text(u, CAmazonEinstellungen())
                    .contains(QStringLiteral("umfasst nicht den ganzen Zeitraum der Abrechnung")));
}

// ---- The VAT report in Amazon's layouts -------------------------------------------

CUStBericht BerichtAus(const char* name) {
    QFile file(QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/ust/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    CUStBerichtLeser::Ergebnis r = CUStBerichtLeser::Lesen(file.readAll());
    EXPECT_TRUE(r.m_bGelesen) << r.m_strFehler.toStdString();
    return std::move(r.m_bericht);
}

// The settlement of the month in tests/data/ust/ustbericht_<jahr>_01_*: a
// German sale, one to France, one within Poland from a Polish warehouse, one
// from Poland to France, and a refund of the French one. Each carries the
// tax of its marketplace, so the settlement alone takes the Polish sale for
// an OSS sale.
Report Januar(const char* jahr) {
    const QString j = QString::fromLatin1(jahr);
    // "900-2601001-0000003": Qt's arg() would read "%1001" as "%10".
    auto o = [&](int n) {
        return QStringLiteral("900-") + j.right(2) + QStringLiteral("01001-000000") +
               QString::number(n);
    };
    auto row = [&](const char* type, int n, const char* desc, const char* amount, const char* mp,
                   const char* sku) {
        return Row{QString::fromLatin1(type),
                   o(n),
                   QStringLiteral("I1"),
                   QStringLiteral("ItemPrice"),
                   QString::fromLatin1(desc),
                   QString::fromLatin1(amount),
                   QString::fromLatin1(mp),
                   QString::fromLatin1(sku),
                   {}};
    };
    Report report;
    report.start = QDate(j.toInt(), 1, 2);
    report.end = QDate(j.toInt(), 1, 31);
    report.deposit = QDate(j.toInt(), 2, 2);
    report.total = QStringLiteral("49,45");
    report.rows = {
        row("Order", 1, "Principal", "11,05", "Amazon.de", "SKU-BUCH"),
        row("Order", 1, "Tax", "2,10", "Amazon.de", "SKU-BUCH"),
        row("Order", 2, "Principal", "10,00", "Amazon.fr", "SKU-TASSE"),
        row("Order", 2, "Tax", "2,00", "Amazon.fr", "SKU-TASSE"),
        row("Order", 3, "Principal", "10,00", "Amazon.pl", "SKU-TASSE"),
        row("Order", 3, "Tax", "2,30", "Amazon.pl", "SKU-TASSE"),
        row("Order", 4, "Principal", "20,00", "Amazon.fr", "SKU-TASSE"),
        row("Order", 4, "Tax", "4,00", "Amazon.fr", "SKU-TASSE"),
        row("Refund", 2, "Principal", "-10,00", "Amazon.fr", "SKU-TASSE"),
        row("Refund", 2, "Tax", "-2,00", "Amazon.fr", "SKU-TASSE"),
    };
    return report;
}

struct LayoutCase {
    const char* name;
    const char* datei;
    const char* jahr;
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, EachLayoutDecidesTheSameAndTheBoxSaysWhatTheReportDid) {
    const LayoutCase& c = GetParam();
    const CUStBericht bericht = BerichtAus(c.datei);
    const CAbrechnungsUebernahme u =
        CAbrechnungsUebernahme::Aus(Lesen(Januar(c.jahr)), Konten(), &bericht);
    QStringList got;
    for (const CVerkaufData& v : u.m_arrVerkaeufe)
        got << v.UStAngabe().Kurztext() + u'|' + v.m_strKonto + u'|' + v.m_strUStUrsprung;
    EXPECT_EQ(got, (QStringList{"DE 19|8400|", "FR 20 OSS|8320|DE", "PL 23 lokal|8339|",
                                "FR 20 OSS|8320|PL", "FR 20 OSS|8320|DE"}));
    EXPECT_EQ(u.m_ustZaehler.m_nZugeordnet, 5);
    EXPECT_EQ(u.m_ustZaehler.m_nAbweichend, 1); // the Polish sale is no OSS sale
    EXPECT_EQ(u.m_ustZaehler.m_nLokal, 1);
    EXPECT_EQ(u.m_ustZaehler.m_nUnklar, 0);
    EXPECT_TRUE(u.m_bUStBerichtPasst);

    // The origin country closes an OSS line (fields 13 and 14); the local
    // sale is no OSS line and keeps twelve fields.
    const QStringList lines =
        CBookingText::Build(SettlementHeader("49,45", "0,00"), u.m_arrVerkaeufe, CLDString(0.0),
                            CPlanBauer::OssAngaben(u.m_arrVerkaeufe))
            .split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";13,15;;8400;0;\"\";\"\";\"EUR\"")));
    EXPECT_TRUE(
        lines[2].endsWith(QStringLiteral(";12,00;;8320;20;\"FR\";\"OSS\";\"EUR\";\"\";\"DE\"")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(";12,30;;8339;0;\"\";\"\";\"EUR\"")));
    EXPECT_TRUE(
        lines[4].endsWith(QStringLiteral(";24,00;;8320;20;\"FR\";\"OSS\";\"EUR\";\"\";\"PL\"")));
    EXPECT_TRUE(
        lines[5].endsWith(QStringLiteral(";-12,00;;8320;20;\"FR\";\"OSS\";\"EUR\";\"\";\"DE\"")));

    const QString box = CImportHinweise::Text(u, CAmazonEinstellungen());
    EXPECT_TRUE(box.contains(QStringLiteral("Umsatzsteuerbericht 01.%1: 5 Artikel zugeordnet, 1 "
                                            "anders als aus der Abrechnung, 0 fehlen.")
                                 .arg(QString::fromLatin1(c.jahr))))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral(
        "Nicht gebucht (ohne Geldbetrag für die Abrechnung): 2 Umlagerung(en) zwischen Amazons "
        "Lagern (FC_TRANSFER), 1 Rücksendung(en) von Ware (RETURN).")))
        << box.toStdString();
    EXPECT_TRUE(
        box.contains(QStringLiteral("1 Artikel wurden aus einem Lager im Land des Käufers")))
        << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    UStVerdrahtung, Layouts,
    ::testing::Values(LayoutCase{"layout2020", "ustbericht_2020_01_alt.csv", "2020"},
                      LayoutCase{"semicolons", "ustbericht_2026_01_semikolon.csv", "2026"},
                      LayoutCase{"tabs", "ustbericht_2026_01_tabs.txt", "2026"}),
    CaseNameFromText());

// A report that decided every item still says so.
TEST(UStVerdrahtung, TheBoxConfirmsAReportThatDecidedEverything) {
    Report report = Januar("2026");
    report.rows.resize(2); // the German sale alone
    report.total = QStringLiteral("13,15");
    const CUStBericht bericht = BerichtAus("ustbericht_2026_01_tabs.txt");
    const CAbrechnungsUebernahme u = CAbrechnungsUebernahme::Aus(Lesen(report), Konten(), &bericht);
    EXPECT_TRUE(CImportHinweise::Text(u, CAmazonEinstellungen())
                    .contains(QStringLiteral("Umsatzsteuerbericht 01.2026: 1 Artikel zugeordnet, "
                                             "0 anders als aus der Abrechnung, 0 fehlen.")));
}

// Amazon withholds the VAT on an EU marketplace only for sellers outside the
// EU; on Amazon.co.uk it is the rule.
TEST(UStVerdrahtung, WithheldVatOnAnEuMarketplaceIsWarnedOf) {
    auto box = [](const char* marketplace) {
        Report report;
        report.total = QStringLiteral("10,00");
        report.rows = {R("Order", kO, "ItemPrice", "Principal", "10,00", marketplace),
                       R("Order", kO, "ItemPrice", "Tax", "1,90", marketplace),
                       R("Order", kO, "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal",
                         "-1,90", marketplace)};
        return CImportHinweise::Text(CAbrechnungsUebernahme::Aus(Lesen(report), Konten()),
                                     CAmazonEinstellungen());
    };
    const QString warnung = QStringLiteral("Saldino geht bei der Umsatzsteuer von einem in "
                                           "Deutschland ansässigen Verkäufer aus");
    EXPECT_TRUE(box("Amazon.de").contains(warnung));
    EXPECT_TRUE(box("Amazon.it").contains(warnung));
    EXPECT_FALSE(box("Amazon.co.uk").contains(warnung));
}

// ---- The booking text -----------------------------------------------------------------

// Two items of one order at different rates are two lines; the OSS line
// carries rate and country, every other line the defaults.
TEST(UStVerdrahtung, OssSalesCarryTheirRateAndCountryIntoTheBookingText) {
    Report report;
    report.total = QStringLiteral("0,00");
    report.rows = {R("Order", kO, "ItemPrice", "Principal", "10,00", "Amazon.fr"),
                   R("Order", kO, "ItemPrice", "Tax", "2,00", "Amazon.fr"),
                   Row{"Order", kO, "I2", "ItemPrice", "Principal", "10,00", "Amazon.fr", {}, {}},
                   Row{"Order", kO, "I2", "ItemPrice", "Tax", "0,55", "Amazon.fr", {}, {}},
                   R("Order", "302-2", "ItemPrice", "Principal", "10,00"),
                   R("Order", "302-2", "ItemPrice", "Tax", "1,90"),
                   R("Order", "302-2", "ItemFees", "Commission", "-2,00")};
    const QList<CVerkaufData> sales = CAbrechnungsZuordnung::Verkaeufe(Lesen(report), Konten());
    const QString text = CBookingText::Build(SettlementHeader("32,45", "2,00"), sales,
                                             CLDString(0.0), CPlanBauer::OssAngaben(sales));
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_EQ(
        lines[1],
        QStringLiteral(
            ";;\"\";;\"Bestellung 302-1111111-1111111\";12,00;;8320;20;\"FR\";\"OSS\";\"EUR\";\"\";"
            "\"DE\""));
    EXPECT_EQ(lines[2],
              QStringLiteral(";;\"\";;\"Bestellung "
                             "302-1111111-1111111\";10,55;;8320;5,5;\"FR\";\"OSS\";\"EUR\";\"\";"
                             "\"DE\""));
    EXPECT_EQ(lines[3],
              QStringLiteral(";;\"\";;\"Bestellung 302-2\";11,90;;8400;0;\"\";\"\";\"EUR\""));
    EXPECT_EQ(lines[4],
              QStringLiteral(";;\"\";;\"Gebühren Amazon\";-2,00;;3106;0;\"\";\"\";\"EUR\""));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";1200;0;0;\"\";\"\";\"EUR\"")));
}

TEST(UStVerdrahtung, AListWithoutOssSalesIsBuiltAsWithoutTreatments) {
    const QList<CVerkaufData> sales{TypedSale("20,00", "8400", "Buch", 0, "0,00", "7,00")};
    EXPECT_TRUE(CPlanBauer::OssAngaben(sales).empty());
    const BookingHeader kopf = SettlementHeader("18,61", "1,39");
    EXPECT_EQ(CBookingText::Build(kopf, sales, CLDString(15.0), CPlanBauer::OssAngaben(sales)),
              CBookingText::Build(kopf, sales, CLDString(15.0)));
}

// ---- Which file is which -------------------------------------------------------------

TEST(UStVerdrahtung, FilesAreToldApartByTheirColumnsNotTheirNames) {
    using A = CImportDateien::Art;
    Report report;
    report.total = QStringLiteral("0,00");
    EXPECT_EQ(CImportDateien::ArtDesAnfangs(report.Utf8()), A::Abrechnung);
    QFile file(QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/ust/ustbericht_2026_12.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ust = file.readAll();
    EXPECT_EQ(CImportDateien::ArtDesAnfangs(ust), A::UStBericht);
    EXPECT_EQ(CImportDateien::ArtDesAnfangs(QByteArray("\n\nfoo;bar\n")), A::Unbekannt);
    // UTF-16 with a mark, as Excel saves "Unicode text".
    const QString text = QString::fromUtf8(ust);
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(CImportDateien::ArtDesAnfangs(utf16), A::UStBericht);
}

TEST(UStVerdrahtung, OneSettlementAndAtMostOneVatReportMakeAnImport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto schreibe = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    Report report;
    report.total = QStringLiteral("0,00");
    // The names say the opposite of what the files hold.
    const QString abrechnung = schreibe("ustbericht.csv", report.Utf8());
    const QString ust =
        schreibe("abrechnung.txt", QByteArray("TRANSACTION_EVENT_ID,TAXABLE_JURISDICTION\n"));
    const QString fremd = schreibe("notiz.txt", QByteArray("Hallo\n"));

    struct Fall {
        QStringList pfade;
        QString abrechnung, ustBericht;
        bool fehler;
    };
    const Fall faelle[] = {
        {{abrechnung}, abrechnung, {}, false},
        {{ust, abrechnung}, abrechnung, ust, false},
        {{abrechnung, ust}, abrechnung, ust, false},
        {{fremd}, fremd, {}, false},       // its reader says what is wrong
        {{ust, fremd}, fremd, ust, false}, // the one that is missing
        {{abrechnung, fremd}, abrechnung, fremd, false},
        {{ust}, {}, {}, true}, // a VAT report alone
        {{abrechnung, abrechnung}, {}, {}, true},
        {{ust, ust}, {}, {}, true},
        {{fremd, fremd}, {}, {}, true},
        {{abrechnung, ust, fremd}, {}, {}, true},
    };
    for (const Fall& f : faelle) {
        const CImportDateien d = CImportDateien::Zuordnen(f.pfade);
        EXPECT_EQ(d.m_strAbrechnung, f.abrechnung) << f.pfade.join(u' ').toStdString();
        EXPECT_EQ(d.m_strUStBericht, f.ustBericht) << f.pfade.join(u' ').toStdString();
        EXPECT_EQ(!d.m_strFehler.isEmpty(), f.fehler) << f.pfade.join(u' ').toStdString();
    }
}

// ---- The overview ------------------------------------------------------------------

qint64 Cent(const QString& text) {
    return *CAbrechnungsLeser::BetragInCent(text, CZahlenstil::Europaeisch);
}

// Every figure of the overview is the sum of lines the posting books: per
// account for the sales' lines, the fee categories for the fee line, the
// payout for the header, in each month's part and in the whole.
TEST(UStVerdrahtung, TheOverviewsFiguresAreTheSumsOfThePostedLines) {
    const QDate nov(2026, 11, 20);
    const QDate dez(2026, 12, 5);
    Report report;
    report.start = nov;
    report.end = dez;
    report.deposit = QDate(2026, 12, 7);
    report.total = QStringLiteral("96,80");
    auto row = [](const char* type, const char* order, const char* art, const char* text,
                  const char* betrag, const char* markt,
                  QDate am) { return Row{type, order, "I1", art, text, betrag, markt, {}, am}; };
    report.rows = {
        row("Order", "A", "ItemPrice", "Principal", "10,00", "Amazon.de", nov),
        row("Order", "A", "ItemPrice", "Tax", "1,90", "Amazon.de", nov),
        row("Order", "A", "ItemFees", "Commission", "-1,50", "Amazon.de", nov),
        row("Order", "B", "ItemPrice", "Principal", "20,00", "Amazon.de", dez),
        row("Order", "B", "ItemPrice", "Tax", "1,40", "Amazon.de", dez),
        row("Order", "C", "ItemPrice", "Principal", "30,00", "Amazon.fr", dez),
        row("Order", "C", "ItemPrice", "Tax", "6,00", "Amazon.fr", dez),
        row("Order", "C", "ItemFees", "Commission", "-2,00", "Amazon.fr", dez),
        row("Order", "D", "ItemPrice", "Principal", "40,00", "Amazon.de", nov),
        row("Order", "D", "ItemPrice", "Tax", "7,60", "Amazon.de", nov),
        row("Order", "D", "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal", "-7,60",
            "Amazon.de", nov),
        row("Order", "E", "ItemPrice", "Principal", "5,00", "Amazon.de", dez),
        Row{"other-transaction",
            "",
            "",
            "other-transaction",
            "Subscription Fee",
            "-39,00",
            {},
            {},
            dez},
        Row{"other-transaction",
            "",
            "",
            "other-transaction",
            "Current Reserve Amount",
            "-5,00",
            {},
            {},
            nov},
        Row{"other-transaction",
            "",
            "",
            "other-transaction",
            "Previous Reserve Amount Balance",
            "30,00",
            {},
            {},
            dez},
    };
    const CImportKonten konten = Konten();
    const CAbrechnungsUebernahme u = CAbrechnungsUebernahme::Aus(Lesen(report), konten);
    ASSERT_EQ(u.DifferenzCent(), 0);
    BookingHeader kopf = SettlementHeader("", "42,50");
    kopf.ueberwiesen = u.m_strUeberwiesen;
    const QList<CBuchungsTeil> teile = CMonatsteilung::TeileDerBuchung(
        u.m_arrVerkaeufe, u.m_strAbrechnungsId, kopf, true, 1360, CLDString(0.0));
    ASSERT_EQ(teile.size(), 2);
    const CAbrechnungsUebersicht ue = CAbrechnungsUebersicht::Aus(teile, CLDString(0.0), konten);
    ASSERT_EQ(ue.m_arrMonate.size(), 2);
    EXPECT_EQ(ue.m_gesamt.m_nUnklar, 1);
    EXPECT_EQ(ue.m_gesamt.m_nAuszahlungCent, 9680);

    using Art = CUebersichtsPosten::Art;
    for (int t = 0; t < teile.size(); ++t) {
        const CBuchungsTeil& teil = teile[t];
        const CUebersichtsTeil& monat = ue.m_arrMonate[t];
        const QStringList lines =
            CBookingText::Build(teil.m_kopf, teil.m_arrVerkaeufe, CLDString(0.0),
                                CPlanBauer::OssAngaben(teil.m_arrVerkaeufe))
                .split(u'\n');
        EXPECT_EQ(monat.m_nAuszahlungCent, Cent(lines[0].split(u';')[5])) << t;
        QHash<QString, qint64> proKonto; // the split lines
        qint64 gebuehrenzeile = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(u';');
            if (f[4] == QStringLiteral("\"Gebühren Amazon\""))
                gebuehrenzeile += Cent(f[5]);
            else
                proKonto[f[7]] += Cent(f[5]);
        }
        QHash<QString, qint64> gezeigt;
        qint64 gebuehren = 0;
        for (const CUebersichtsPosten& p : monat.m_arrPosten) {
            if (p.m_art == Art::Gebuehr) {
                gebuehren += p.m_nBruttoCent;
            } else if (p.m_art == Art::GebuehrenKonto) {
                // The fee line on 3106 once more, with the input VAT the host splits off.
                EXPECT_EQ(p.m_strKonto, QStringLiteral("3106"));
                EXPECT_EQ(p.m_nBruttoCent, gebuehrenzeile) << t;
                EXPECT_EQ(p.m_nUStCent, CAbrechnungsUebersicht::UStImBrutto(gebuehrenzeile, 1900));
            } else {
                gezeigt[p.m_strKonto] += p.m_nBruttoCent;
            }
            EXPECT_EQ(p.m_nNettoCent + p.m_nUStCent, p.m_nBruttoCent)
                << p.m_strBezeichnung.toStdString();
        }
        EXPECT_EQ(gezeigt, proKonto) << t;
        EXPECT_EQ(gebuehren, gebuehrenzeile) << t;
    }
    // The whole: the treatments with the host's VAT per line.
    QStringList got;
    for (const CUebersichtsPosten& p : ue.m_gesamt.m_arrPosten)
        if (p.m_art == Art::Behandlung || p.m_art == Art::Reserve)
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(p.m_strBezeichnung, p.m_strKonto,
                            CLDString::FormatiereCent(p.m_nNettoCent),
                            CLDString::FormatiereCent(p.m_nUStCent),
                            CLDString::FormatiereCent(p.m_nBruttoCent));
    EXPECT_EQ(got,
              (QStringList{"Inland 19 %|8400|10,00|1,90|11,90",
                           "USt schuldet Amazon (netto)|8338|40,00|0,00|40,00",
                           "Einbehalt (Reserve)|1360|25,00|0,00|25,00",
                           "Inland 7 %|8300|20,00|1,40|21,40", "OSS FR 20 %|8320|30,00|6,00|36,00",
                           "Unklar (wie Inland 19 % gebucht)|8400|4,20|0,80|5,00"}));
}

} // namespace
