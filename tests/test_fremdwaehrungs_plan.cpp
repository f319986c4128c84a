// A pound settlement across the end of March booked in euros: each line at
// its month's rate with its original amount, the parts balanced, and the
// euros the bank credited booked with the difference on its own account.
#include "posting/booking_text.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/fremdwaehrungs_plan.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/monatsteilung.h"

#include "support/pfund_bericht.h"

#include <gtest/gtest.h>

namespace {

const CLDString kUSt(QStringLiteral("0,00"));
const QString kId = QStringLiteral("11223344556");

using testreport::Kurs;

CAbrechnung GbpAbrechnung() {
    return testreport::PfundAbrechnungUmgerechnet();
}

// The plan the posting builds of a list, split by months.
CBuchungsplan PlanDerListe(const QList<CVerkaufData>& verkaeufe) {
    return CMonatsteilung::Plan(testreport::TeileDerListe(verkaeufe, kUSt), kId, kUSt);
}

struct Gebucht {
    CBuchungsplan plan;
    QString fehler;
};

Gebucht Buchen(CAbrechnung& a, const char* gutgeschrieben) {
    const CImportKonten konten =
        CImportKontenVorgabe::Aus(CAmazonEinstellungen(), QStringLiteral("8400"));
    Gebucht g;
    g.plan = PlanDerListe(CAbrechnungsZuordnung::Verkaeufe(a, konten));
    CAbrechnungsUmrechnung::BetraegeTauschen(a);
    const CBuchungsplan original = PlanDerListe(CAbrechnungsZuordnung::Verkaeufe(a, konten));
    CAbrechnungsUmrechnung::BetraegeTauschen(a);
    const CFremdwaehrungsPlan::Eingabe e = CFremdwaehrungsPlan::Aus(
        a, CCentBetrag::AusEingabe(QString::fromUtf8(gutgeschrieben)).betrag, 2150, 2660);
    g.fehler = CFremdwaehrungsPlan::Anwenden(g.plan, original, e);
    return g;
}

TEST(FremdwaehrungsPlan, LinesAtTheirMonthsRateAndTheBanksEurosWithTheDifference) {
    CAbrechnung a = GbpAbrechnung();
    const Gebucht g = Buchen(a, "1.300,00");
    ASSERT_EQ(g.fehler, QString());
    ASSERT_EQ(g.plan.m_arrBuchungen.size(), 2);
    const CPlanBuchung& maerz = g.plan.m_arrBuchungen[0];
    const CPlanBuchung& april = g.plan.m_arrBuchungen[1];
    CCentBetrag transit = maerz.m_betrag;
    for (const CPlanBuchung& teil : g.plan.m_arrBuchungen) {
        EXPECT_EQ(teil.SummeDerZeilen(), teil.m_betrag) << teil.Kennung().toStdString();
        const CKurs kurs = &teil == &maerz ? Kurs("0,8500") : Kurs("0,8612");
        for (const CPlanZeile& zeile : teil.m_arrZeilen) {
            if (zeile.m_art == CPlanZeile::Art::Uebertrag) {
                transit -= zeile.m_betrag;
                EXPECT_FALSE(zeile.IstUmgerechnet());
                continue;
            }
            if (!zeile.IstUmgerechnet())
                continue;
            EXPECT_EQ(zeile.m_strOriginalWaehrung, QStringLiteral("GBP"));
            EXPECT_EQ(zeile.m_kurs, kurs) << zeile.m_strText.toStdString();
            EXPECT_EQ(zeile.m_betrag, kurs.InEuro(zeile.m_originalBetrag).betrag)
                << zeile.m_strText.toStdString();
        }
    }
    EXPECT_TRUE(transit.IstNull()) << "the transit account nets to 0,00";
    EXPECT_EQ(maerz.m_nGeldkonto, 1360);
    // March: 1234,56 + 19,99 pounds of sales, 185,18 of fees, at 0,85.
    EXPECT_EQ(maerz.m_arrZeilen.last().m_originalBetrag, CCentBetrag(-18518));
    EXPECT_EQ(maerz.m_betrag, CCentBetrag(145242 + 2352 - 21786));
    EXPECT_EQ(april.m_betrag, CCentBetrag(130000));
    EXPECT_EQ(april.m_nGeldkonto, 1200);

    // 100,00 - 15,01 - 25,00 pounds in April at 0,8612, and March's part.
    const CPlanZeile* differenz = nullptr;
    for (const CPlanZeile& zeile : april.m_arrZeilen)
        if (zeile.m_strText == CFremdwaehrungsPlan::Kursdifferenztext(kId))
            differenz = &zeile;
    ASSERT_TRUE(differenz);
    EXPECT_EQ(differenz->m_nKonto, 2150) << "less credited than booked: an expense";
    const CCentBetrag gebucht = maerz.m_betrag + CCentBetrag(11612 - 1743 - 2903);
    EXPECT_EQ(differenz->m_betrag, CCentBetrag(130000) - gebucht);
    EXPECT_EQ(april.m_arrZeilen.last().m_art, CPlanZeile::Art::Gebuehren);

    const Gebucht mehr = Buchen(a, "1.400,00");
    for (const CPlanZeile& zeile : mehr.plan.m_arrBuchungen[1].m_arrZeilen) {
        if (zeile.m_strText == CFremdwaehrungsPlan::Kursdifferenztext(kId)) {
            EXPECT_EQ(zeile.m_nKonto, 2660) << "more credited: an income";
        }
    }
}

// Converted lines print fields 15-17 after empty fields 13 and 14; the
// transit and difference lines stay euro lines of twelve fields.
TEST(FremdwaehrungsPlan, ConvertedLinesCarryTheirOriginalInTheBookingText) {
    CAbrechnung a = GbpAbrechnung();
    const Gebucht g = Buchen(a, "1.300,00");
    ASSERT_EQ(g.fehler, QString());
    const QString maerz = CBookingText::Drucken(g.plan.m_arrBuchungen[0]);
    EXPECT_TRUE(maerz.contains(QStringLiteral(";\"EUR\";\"\";\"\";-185,18;\"GBP\";0,8500")))
        << maerz.toStdString();
    EXPECT_TRUE(maerz.contains(QStringLiteral("1.452,42;;8400;0;\"\";\"\";\"EUR\";\"\";\"\";"
                                              "1.234,56;\"GBP\";0,8500")))
        << maerz.toStdString();
    const QString april = CBookingText::Drucken(g.plan.m_arrBuchungen[1]);
    for (const QString& zeile : april.split(u'\n')) {
        if (zeile.contains(QStringLiteral("Kursdifferenz")) || zeile.contains(u"Übertrag")) {
            EXPECT_TRUE(zeile.endsWith(QStringLiteral("\"EUR\""))) << zeile.toStdString();
        }
    }
}

// A plan that is not the twin's refuses, and changes nothing.
TEST(FremdwaehrungsPlan, MismatchedTwinChangesNothing) {
    CAbrechnung a = GbpAbrechnung();
    CBuchungsplan plan;
    plan.m_arrBuchungen.append(CPlanBuchung());
    const CBuchungsplan vorher = plan;
    const CFremdwaehrungsPlan::Eingabe e = CFremdwaehrungsPlan::Aus(a, CCentBetrag(), 2150, 2660);
    EXPECT_FALSE(CFremdwaehrungsPlan::Anwenden(plan, CBuchungsplan(), e).isEmpty());
    EXPECT_EQ(plan.m_arrBuchungen.size(), vorher.m_arrBuchungen.size());
}

} // namespace
