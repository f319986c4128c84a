// The year overview from the list's plans: each line of a settlement in its
// column and month, and the year's total equal to the payouts to the cent,
// a settlement whose rows miss its payout included.
#include "jahreslauf/abrechnungs_plan.h"
#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/jahres_uebersicht.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/import_konten_vorgabe.h"
#include "support/jahres_berichte.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace jb = jahresberichte;

// February: an order and a refund; March: advertising, Amazon's
// reimbursement, the reserve held back and released. Paid 35,16.
testreport::Report AllerleiZeilen() {
    testreport::Report r = jb::Bericht("20100315009", QDate(2010, 2, 15), QDate(2010, 3, 12),
                                       QDate(2010, 3, 15), "35,16");
    const QDate feb(2010, 2, 20), maerz(2010, 3, 5);
    testreport::Append(r.rows, jb::Artikel("302-0000009-1000001", "42,02", "7,98", "-7,50", feb));
    r.rows.push_back(
        {"Refund", "302-0000009-1000002", "R1", "ItemPrice", "Principal", "-16,81", {}, {}, feb});
    r.rows.push_back(
        {"Refund", "302-0000009-1000002", "R1", "ItemPrice", "Tax", "-3,19", {}, {}, feb});
    r.rows.push_back(
        {"Refund", "302-0000009-1000002", "R1", "ItemFees", "Commission", "3,00", {}, {}, feb});
    r.rows.push_back({"ServiceFee",
                      "",
                      "",
                      "Cost of Advertising",
                      "TransactionTotalAmount",
                      "-12,34",
                      {},
                      {},
                      maerz});
    r.rows.push_back({"other-transaction",
                      "",
                      "",
                      "other-transaction",
                      "FBA Inventory Reimbursement",
                      "15,00",
                      {},
                      {},
                      maerz});
    r.rows.push_back({"other-transaction",
                      "",
                      "",
                      "other-transaction",
                      "Current Reserve Amount",
                      "-5,00",
                      {},
                      {},
                      maerz});
    r.rows.push_back({"other-transaction",
                      "",
                      "",
                      "other-transaction",
                      "Previous Reserve Amount Balance",
                      "12,00",
                      {},
                      {},
                      maerz});
    return r;
}

TEST(JahresUebersicht, PutsEachLineInItsColumnAndMonthAndAddsUpToThePayouts) {
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    const QDir dir(ordner.path());
    ASSERT_FALSE(jb::Schreiben(dir, "x.txt", AllerleiZeilen().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(dir, "c.txt", jb::Differenz().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(dir, "x-kopie.txt", AllerleiZeilen().Utf8()).isEmpty());
    CStapelVorgaben vorgaben;
    vorgaben.m_konten = CImportKontenVorgabe::Aus(vorgaben.m_einstellungen, QStringLiteral("8400"));
    CAbrechnungsBuchung register_(dir.filePath(QStringLiteral("register.txt")));
    CAbrechnungsStapel stapel(vorgaben, register_, nullptr);
    stapel.Einlesen({ordner.path()});
    const CJahresUebersicht jahr = CJahresUebersicht::Aus(stapel.Eintraege());

    ASSERT_EQ(jahr.m_arrMonate.size(), 3);
    ASSERT_EQ(jahr.m_arrBehandlungen, QStringList{"DE 19"});
    const CJahresMonat& feb = jahr.m_arrMonate[0];
    EXPECT_EQ(feb.m_dateMonat, QDate(2010, 2, 1));
    EXPECT_EQ(feb.m_umsatzNetto.value("DE 19"), 4202);
    EXPECT_EQ(feb.m_umsatzUSt.value("DE 19"), 798);
    EXPECT_EQ(feb.m_nErstattungenCent, -2000);
    EXPECT_EQ(feb.m_nGebuehrenCent, -750 + 300);
    EXPECT_EQ(feb.m_nAuszahlungCent, 0) << "paid in March";
    const CJahresMonat& maerz = jahr.m_arrMonate[1];
    EXPECT_EQ(maerz.m_nWerbungCent, -1234);
    EXPECT_EQ(maerz.m_nErstattungenAmazonCent, 1500);
    EXPECT_EQ(maerz.m_nEinbehaltCent, -500);
    EXPECT_EQ(maerz.m_nFreigabeCent, 1200);
    EXPECT_EQ(maerz.m_nAuszahlungCent, 3516) << "the copy counts once";
    // April: the settlement whose rows give 26,00 of a payout of 20,00.
    const CJahresMonat& april = jahr.m_arrMonate[2];
    EXPECT_EQ(april.m_nSonstigesCent, -600);
    EXPECT_EQ(april.SummeCent(), april.m_nAuszahlungCent);

    const CJahresMonat summe = jahr.Summe();
    EXPECT_EQ(summe.m_nAuszahlungCent, 3516 + 2000);
    EXPECT_EQ(summe.SummeCent(), summe.m_nAuszahlungCent);
    const QStringList csv = jahr.Csv().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 5);
    EXPECT_EQ(csv[1],
              QStringLiteral("02.2010;42,02;7,98;-20,00;-4,50;0,00;0,00;0,00;0,00;0,00;0,00"));
    EXPECT_TRUE(csv[4].endsWith(u";55,16")) << csv[4].toStdString();
}

// A plan of two month parts whose sale lines alternate between treatments:
// each month sums every treatment by its name, two treatments that share a
// name ("Ausfuhr" to different countries) in one column, and nothing of
// one month lands in the other.
TEST(JahresUebersicht, SumsAlternatingTreatmentsPerMonthByName) {
    auto verkauf = [](CUStArt art, const char* land, int satz) {
        CVerkaufData v;
        v.SetzeUStAngabe(CUStAngabe{art, QString::fromLatin1(land), satz});
        return v;
    };
    const QList<CVerkaufData> verkaeufe{
        verkauf(CUStArt::Inland19, "DE", 1900), verkauf(CUStArt::OSS, "FR", 2000),
        verkauf(CUStArt::Ausfuhr, "CH", 0), verkauf(CUStArt::Ausfuhr, "US", 0)};
    CAbrechnungsPlan plan;
    plan.m_uebernahme.m_nGesamtbetragCent = 0;
    for (int monat : {2, 3}) {
        CBuchungsTeil teil;
        teil.m_arrVerkaeufe = CVerkaufsZeilen(verkaeufe);
        plan.m_arrTeile << teil;
        CPlanBuchung buchung;
        buchung.m_dateMonat = QDate(2010, monat, 1);
        // DE, FR, DE, CH, FR, US: every line 119,00 (March 238,00).
        for (qsizetype v : {0, 1, 0, 2, 1, 3}) {
            CPlanZeile zeile;
            zeile.m_betrag = CCentBetrag(11900 * (monat - 1));
            zeile.m_nLetzterVerkauf = v;
            buchung.m_arrZeilen << zeile;
        }
        plan.m_plan.m_arrBuchungen << buchung;
    }
    const QList<CJahresMonat> monate = CJahresUebersicht::MonateDes(plan, CStapelVorgaben());

    ASSERT_EQ(monate.size(), 2);
    // Per month: a line's gross, its VAT at 19 % and at 20 %.
    const struct {
        qint64 brutto, ust19, ust20;
    } erwartet[] = {{11900, 1900, 1983}, {23800, 3800, 3967}};
    for (int i = 0; i < 2; ++i) {
        const CJahresMonat& m = monate[i];
        const auto& e = erwartet[i];
        SCOPED_TRACE(m.m_dateMonat.toString().toStdString());
        EXPECT_EQ(m.m_umsatzNetto.value("DE 19"), 2 * (e.brutto - e.ust19));
        EXPECT_EQ(m.m_umsatzUSt.value("DE 19"), 2 * e.ust19);
        EXPECT_EQ(m.m_umsatzNetto.value("FR 20 OSS"), 2 * (e.brutto - e.ust20));
        EXPECT_EQ(m.m_umsatzUSt.value("FR 20 OSS"), 2 * e.ust20);
        EXPECT_EQ(m.m_umsatzNetto.value("Ausfuhr"), 2 * e.brutto);
        EXPECT_EQ(m.m_umsatzUSt.value("Ausfuhr"), 0);
        EXPECT_EQ(m.m_umsatzNetto.size(), 3);
    }
}

} // namespace
