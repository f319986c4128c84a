// The plan builders: a typed list becomes one balanced booking in cents; a
// settlement across a month end becomes parts that add up to the payout,
// with the transit account netting to 0.
#include "posting/booking_text.h"
#include "posting/plan_bauer.h"
#include "sales/sale_numbering.h"
#include "settlement/monatsteilung.h"
#include "support/verkauf_builder.h"

#include <gtest/gtest.h>

namespace {

const CLDString kUSt(QStringLiteral("15,00"));

TEST(PlanEinerGetipptenListe, IsOneBalancedBookingInCents) {
    const QList<CVerkaufData> sales = {
        TypedSale("20,00", "8400", "Bestellung 1", 1, "3,00", "15,00", "1,35"),
        TypedSale("12,49", "8400", "Bestellung 2", 2, "3,00", "15,00", "1,01")};
    const CPlanBuchung buchung = CPlanBauer::Buchung(WorkedExampleHeader(), sales, kUSt);
    ASSERT_EQ(buchung.m_arrZeilen.size(), 3);
    EXPECT_EQ(buchung.m_betrag, CCentBetrag(2790));
    EXPECT_EQ(buchung.SummeDerZeilen(), buchung.m_betrag); // balanced, to the cent
    EXPECT_EQ(buchung.m_arrZeilen[2].m_art, CPlanZeile::Art::Gebuehren);
    // Its text, byte for byte that of the worked example, is checked where
    // the booking text is (test_booking_text.cpp), which prints this plan.
    EXPECT_EQ(buchung.m_arrZeilen[0].m_betrag, CCentBetrag(2300));
    EXPECT_EQ(buchung.m_arrZeilen[1].m_betrag, CCentBetrag(1549));
    EXPECT_EQ(buchung.m_arrZeilen[2].m_betrag, CCentBetrag(-1059));
    EXPECT_EQ(buchung.m_arrZeilen[1].m_nLetzterVerkauf, 1);
}

// The payout field's text goes into the header as it stands, even where the
// cents would print it otherwise.
TEST(PlanEinerGetipptenListe, KeepsThePayoutTextOfTheField) {
    BookingHeader kopf = WorkedExampleHeader();
    kopf.ueberwiesen = QStringLiteral("27,9");
    const CPlanBuchung buchung =
        CPlanBauer::Buchung(kopf, QList<CVerkaufData>{TypedSale("27,90", "8400", "B", 1)}, kUSt);
    EXPECT_EQ(buchung.m_betrag, CCentBetrag(2790));
    EXPECT_TRUE(CBookingText::Drucken(buchung).section(u'\n', 0, 0).contains(u";27,9;1200;"));
}

// Which sales share a line: adjacent ones of one sale number on one account
// (08400 is account 8400), the line carrying the text of its last sale.
struct GruppenFall {
    const char* name;
    QList<CVerkaufData> sales;
    QStringList zeilen; // text;amount;account of every line of the sales
};

void PrintTo(const GruppenFall& c, std::ostream* os) {
    *os << c.name;
}

class PlanGruppen : public ::testing::TestWithParam<GruppenFall> {};

TEST_P(PlanGruppen, AdjacentSalesOfOneSaleAndAccountShareALine) {
    const CPlanBuchung buchung =
        CPlanBauer::Buchung(WorkedExampleHeader(), GetParam().sales, CLDString(0.0));
    QStringList got;
    for (const CPlanZeile& zeile : buchung.m_arrZeilen)
        if (zeile.m_art == CPlanZeile::Art::Verkauf)
            got << CBookingText::Quoted(zeile.m_strText) + u';' + zeile.m_betrag.Text() + u';' +
                       QString::number(zeile.m_nKonto);
    EXPECT_EQ(got, GetParam().zeilen);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, PlanGruppen,
    ::testing::Values(GruppenFall{"SameSaleSameAccount",
                                  {TypedSale("10,00", "8400", "Bestellung 7", 1),
                                   TypedSale("5,50", "8400", "bestellung 7", 1),
                                   TypedSale("20,00", "8400", "Bestellung 8", 2)},
                                  {"\"bestellung 7\";15,50;8400", "\"Bestellung 8\";20,00;8400"}},
                      GruppenFall{"AnotherAccountInBetween",
                                  {TypedSale("10,00", "8400", "Bestellung 7", 1),
                                   TypedSale("5,50", "8401", "bestellung 7", 1),
                                   TypedSale("20,00", "8400", "Bestellung 8", 2)},
                                  {"\"Bestellung 7\";10,00;8400", "\"bestellung 7\";5,50;8401",
                                   "\"Bestellung 8\";20,00;8400"}},
                      GruppenFall{"SaleInterruptedByAnother",
                                  {TypedSale("10,00", "8400", "Bestellung 7", 1),
                                   TypedSale("20,00", "8400", "Bestellung 8", 2),
                                   TypedSale("5,50", "8400", "bestellung 7", 1)},
                                  {"\"Bestellung 7\";10,00;8400", "\"Bestellung 8\";20,00;8400",
                                   "\"bestellung 7\";5,50;8400"}},
                      GruppenFall{"LeadingZeroJoinsTheNeighbour",
                                  {TypedSale("10,00", "08400", "A", 1),
                                   TypedSale("1.000,00", "8400", "A", 1)},
                                  {"\"A\";1.010,00;8400"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Amazon's figures are summed as cents: a thousand lines of 0,10 make 100,00
// exactly, in one line per group.
TEST(PlanEinerAbrechnung, SumsAmazonsFiguresInCents) {
    QList<CVerkaufData> sales;
    for (int i = 0; i < 1000; ++i) {
        CVerkaufData v = ImportedSale("Bestellung", "0,10", "0,00", "2026-04");
        v.m_nVerkaufNr = 1;
        sales.append(v);
    }
    BookingHeader kopf = WorkedExampleHeader();
    kopf.summeGebuehren = QStringLiteral("0,00");
    const CPlanBuchung buchung = CPlanBauer::Buchung(kopf, sales, kUSt);
    ASSERT_EQ(buchung.m_arrZeilen.size(), 1);
    EXPECT_EQ(buchung.m_arrZeilen[0].m_betrag, CCentBetrag(10000));
}

CBuchungsplan PlanUeberMonatsende(QList<CVerkaufData> sales, const char* ueberwiesen,
                                  const char* gebuehren) {
    RenumberSales(sales);
    BookingHeader kopf;
    kopf.buchungsdatum = QDate(2026, 5, 4);
    kopf.heute = QDate(2026, 5, 5);
    kopf.belegkreis = QStringLiteral("AZ");
    kopf.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung 12345678901");
    kopf.ueberwiesen = QString::fromUtf8(ueberwiesen);
    kopf.geldkonto = 1200;
    kopf.summeGebuehren = QString::fromUtf8(gebuehren);
    kopf.gegenkonto = 3100;
    const QList<CBuchungsTeil> teile = CMonatsteilung::TeileDerBuchung(
        sales, QStringLiteral("12345678901"), kopf, true, 1360, kUSt);
    return CMonatsteilung::Plan(teile, QStringLiteral("12345678901"), kUSt);
}

// What each part books on its money (or transit) account is the sum of its
// lines; the parts' lines add up to the payout; the transit account 1360
// nets to 0,00, and only the last part's carried lines are marked as such.
TEST(PlanEinerAbrechnung, PartsAcrossAMonthEndAddUpAndTheTransitAccountNetsToZero) {
    const CBuchungsplan plan = PlanUeberMonatsende(
        {ImportedSale("Bestellung 1", "50,00", "7,50", "2026-04"),
         ImportedSale("Bestellung 2", "20,00", "3,00", "2026-05"),
         ImportedSale("Current Reserve Amount", "-5,00", "0,00", "2026-05", "1360")},
        "54,50", "10,50");
    ASSERT_EQ(plan.m_arrBuchungen.size(), 2);
    EXPECT_TRUE(plan.InTeilen());
    EXPECT_EQ(plan.AbrechnungsId(), QStringLiteral("12345678901"));
    CCentBetrag transit;
    CCentBetrag ohneUebertrag;
    for (const CPlanBuchung& teil : plan.m_arrBuchungen) {
        EXPECT_EQ(teil.SummeDerZeilen(), teil.m_betrag) << teil.Kennung().toStdString();
        EXPECT_EQ(teil.m_strBelegkreis, QStringLiteral("AZ"));
        if (teil.m_nGeldkonto == 1360)
            transit += teil.m_betrag;
        for (const CPlanZeile& zeile : teil.m_arrZeilen) {
            if (zeile.m_nKonto == 1360 && zeile.m_art == CPlanZeile::Art::Uebertrag)
                transit -= zeile.m_betrag;
            if (zeile.m_art != CPlanZeile::Art::Uebertrag)
                ohneUebertrag += zeile.m_betrag;
        }
    }
    EXPECT_TRUE(transit.IstNull());
    EXPECT_EQ(ohneUebertrag, CCentBetrag(5450));
    const CPlanBuchung& erster = plan.m_arrBuchungen[0];
    EXPECT_EQ(erster.Kennung(), QStringLiteral("1/2"));
    EXPECT_EQ(erster.m_dateBuchungsdatum, QDate(2026, 4, 30));
    EXPECT_EQ(erster.m_betrag, CCentBetrag(4250));
    const CPlanBuchung& letzter = plan.m_arrBuchungen[1];
    EXPECT_EQ(letzter.m_betrag, CCentBetrag(5450));
    ASSERT_EQ(letzter.m_arrZeilen.size(), 4);
    EXPECT_EQ(letzter.m_arrZeilen[1].m_art,
              CPlanZeile::Art::Verkauf); // the reserve row stays a row
    EXPECT_EQ(letzter.m_arrZeilen[2].m_art, CPlanZeile::Art::Uebertrag);
    EXPECT_EQ(letzter.m_arrZeilen[2].m_strText,
              QStringLiteral("Übertrag Amazon-Abrechnung 12345678901 aus 04.2026"));
    EXPECT_EQ(letzter.m_arrZeilen[3].m_art, CPlanZeile::Art::Gebuehren);
}

} // namespace
