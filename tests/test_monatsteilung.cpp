// A settlement across a month end, split into one booking per month: each
// part's amounts, the transit lines of the last part, and that nothing is
// lost or counted twice.
#include "posting/booking_text.h"
#include "sales/sale_numbering.h"
#include "settlement/monatsteilung.h"
#include "support/case_name.h"
#include "support/qt_printers.h"
#include "support/verkauf_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CMonatsteilungEingabe Eingabe(QList<CVerkaufData> verkaeufe, const char* ueberwiesen,
                              const char* gebuehren, QDate buchungsdatum = QDate(2026, 5, 4)) {
    CMonatsteilungEingabe e;
    RenumberSales(verkaeufe); // as the list numbers them: each order its own line
    e.m_arrVerkaeufe = std::move(verkaeufe);
    e.m_strAbrechnungsId = QStringLiteral("12345678901");
    e.m_strHauptbuchungstext = QStringLiteral("Amazon-Abrechnung 12345678901");
    e.m_dateBuchungsdatum = buchungsdatum;
    e.m_strUeberwiesen = QString::fromUtf8(ueberwiesen);
    e.m_ldSummeGebuehren = QString::fromUtf8(gebuehren);
    e.m_nGeldkonto = 1200;
    e.m_nGegenkonto = 3100;
    e.m_nUebertragskonto = 1360;
    e.m_ldUStLuxemburg = QStringLiteral("15,00");
    return e;
}

// What a part books, line by line: the booking text without the header's
// two dates, circle and number.
QStringList Zeilen(const CBuchungsTeil& teil) {
    BookingHeader kopf = teil.m_kopf;
    kopf.heute = kopf.buchungsdatum;
    const QStringList lines =
        CBookingText::Build(kopf, teil.m_arrVerkaeufe, QStringLiteral("15,00")).split(u'\n');
    QStringList out;
    for (const QString& line : lines) {
        const QStringList f = line.split(u';');
        out << (f[0].isEmpty() ? QStringLiteral("%1 %2 %3").arg(f[7], f[4], f[5])
                               : QStringLiteral("%1 %2 %3 %4").arg(f[0], f[6], f[4], f[5]));
    }
    return out;
}

struct TeilungCase {
    const char* name;
    CMonatsteilungEingabe eingabe;
    std::vector<QStringList> teile; // Zeilen() of each part
};

void PrintTo(const TeilungCase& c, std::ostream* os) {
    *os << c.name;
}

class Teilung : public ::testing::TestWithParam<TeilungCase> {};

TEST_P(Teilung, BooksEachMonthInItsMonth) {
    const TeilungCase& c = GetParam();
    const QList<CBuchungsTeil> teile = CMonatsteilung::Teile(c.eingabe);
    ASSERT_EQ(static_cast<std::size_t>(teile.size()), c.teile.size());
    qint64 transit = 0;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        EXPECT_EQ(teile[i].m_nTeil, i + 1);
        EXPECT_EQ(teile[i].m_nTeile, teile.size());
        EXPECT_EQ(Zeilen(teile[i]), c.teile[static_cast<std::size_t>(i)]) << "part " << i + 1;
        if (i + 1 < teile.size())
            transit += teile[i].m_nBetragCent;
    }
    // The last part carries every earlier part off the transit account.
    qint64 uebertragen = 0;
    for (const CVerkaufData& v : teile.last().m_arrVerkaeufe)
        if (v.m_strKonto == QStringLiteral("1360") &&
            v.m_strBuchungstext.startsWith(QStringLiteral("Übertrag")))
            uebertragen += qRound64(CLDString::LeseBetrag(v.m_strVerkaufspreis) * 100);
    EXPECT_EQ(uebertragen, transit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Teilung,
    ::testing::Values(
        TeilungCase{"one month is booked as without a split",
                    Eingabe({ImportedSale("Bestellung 1", "50,00", "7,50", "2026-05"),
                             ImportedSale("Bestellung 2", "20,00", "3,00", "2026-05")},
                            "59,50", "10,50"),
                    {{"04.05.2026 1200 \"Amazon-Abrechnung 12345678901\" 59,50",
                      "8400 \"Bestellung 1\" 50,00", "8400 \"Bestellung 2\" 20,00",
                      "3100 \"Gebühren Amazon\" -10,50"}}},
        TeilungCase{
            "two months: April on the transit account, May carries it over",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "7,50", "2026-04"),
                     ImportedSale("Bestellung 2", "20,00", "3,00", "2026-05"),
                     ImportedSale("Current Reserve Amount", "-5,00", "0,00", "2026-05", "1360")},
                    "54,50", "10,50"),
            {{"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 2, 04.2026)\" 42,50",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -7,50"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 2 von 2, 05.2026)\" 54,50",
              "8400 \"Bestellung 2\" 20,00", "1360 \"Current Reserve Amount\" -5,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 04.2026\" 42,50",
              "3100 \"Gebühren Amazon\" -3,00"}}},
        TeilungCase{
            "three months, one of them negative, rows out of date order",
            Eingabe({ImportedSale("Bestellung 3", "30,00", "3,00", "2026-05"),
                     ImportedSale("Erstattung 1", "-40,00", "-4,00", "2026-03"),
                     ImportedSale("Bestellung 2", "100,00", "10,00", "2026-04")},
                    "81,00", "9,00"),
            {{"31.03.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 3, 03.2026)\" -36,00",
              "8400 \"Erstattung 1\" -40,00", "3100 \"Gebühren Amazon\" 4,00"},
             {"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 2 von 3, 04.2026)\" 90,00",
              "8400 \"Bestellung 2\" 100,00", "3100 \"Gebühren Amazon\" -10,00"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 3 von 3, 05.2026)\" 81,00",
              "8400 \"Bestellung 3\" 30,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 03.2026\" -36,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 04.2026\" 90,00",
              "3100 \"Gebühren Amazon\" -3,00"}}},
        TeilungCase{
            "a month whose rows add up to 0,00 is still a part",
            Eingabe({ImportedSale("Previous Reserve Amount Balance", "12,00", "0,00", "2026-04",
                                  "1360"),
                     ImportedSale("Current Reserve Amount", "-12,00", "0,00", "2026-04", "1360"),
                     ImportedSale("Bestellung 1", "10,00", "1,00", "2026-05")},
                    "9,00", "1,00"),
            {{"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 2, 04.2026)\" 0,00",
              "1360 \"Previous Reserve Amount Balance\" 12,00",
              "1360 \"Current Reserve Amount\" -12,00"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 2 von 2, 05.2026)\" 9,00",
              "8400 \"Bestellung 1\" 10,00", "3100 \"Gebühren Amazon\" -1,00"}}},
        TeilungCase{
            "a row without a date and a typed sale belong to the booking date's month",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "5,00", "2026-04"),
                     ImportedSale("Subscription Fee", "0,00", "39,00", "")},
                    "6,00", "44,00"),
            {{"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 2, 04.2026)\" 45,00",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -5,00"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 2 von 2, 05.2026)\" 6,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 04.2026\" 45,00",
              "3100 \"Gebühren Amazon\" -39,00"}}},
        TeilungCase{
            "a month text that is no month (a draft edited by hand) counts as none",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "5,00", "2026-04"),
                     ImportedSale("Bestellung 2", "10,00", "1,00", "2026-13"),
                     ImportedSale("Bestellung 3", "10,00", "1,00", "2026-4 "),
                     ImportedSale("Bestellung 4", "10,00", "1,00", "2026/04"),
                     ImportedSale("Bestellung 5", "10,00", "1,00", "20x6-04"),
                     ImportedSale("Bestellung 6", "10,00", "1,00", "0000-04")},
                    "85,00", "10,00"),
            {{"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 2, 04.2026)\" 45,00",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -5,00"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 2 von 2, 05.2026)\" 85,00",
              "8400 \"Bestellung 2\" 10,00", "8400 \"Bestellung 3\" 10,00",
              "8400 \"Bestellung 4\" 10,00", "8400 \"Bestellung 5\" 10,00",
              "8400 \"Bestellung 6\" 10,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 04.2026\" 45,00",
              "3100 \"Gebühren Amazon\" -5,00"}}},
        TeilungCase{
            "one month of rows paid in the next month is one booking on the deposit date",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "5,00", "2026-04")}, "45,00", "5,00"),
            {{"04.05.2026 1200 \"Amazon-Abrechnung 12345678901\" 45,00",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -5,00"}}},
        TeilungCase{
            "rows of two months paid in a third: the third carries both over",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "5,00", "2026-03"),
                     ImportedSale("Bestellung 2", "10,00", "1,00", "2026-04")},
                    "54,00", "6,00"),
            {{"31.03.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 3, 03.2026)\" 45,00",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -5,00"},
             {"30.04.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 2 von 3, 04.2026)\" 9,00",
              "8400 \"Bestellung 2\" 10,00", "3100 \"Gebühren Amazon\" -1,00"},
             {"04.05.2026 1200 \"Amazon-Abrechnung 12345678901 (Teil 3 von 3, 05.2026)\" 54,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 03.2026\" 45,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 04.2026\" 9,00"}}},
        TeilungCase{
            "across the year end: December and January",
            Eingabe({ImportedSale("Bestellung 1", "50,00", "5,00", "2026-12"),
                     ImportedSale("Bestellung 2", "10,00", "1,00", "2027-01")},
                    "54,00", "6,00", QDate(2027, 1, 3)),
            {{"31.12.2026 1360 \"Amazon-Abrechnung 12345678901 (Teil 1 von 2, 12.2026)\" 45,00",
              "8400 \"Bestellung 1\" 50,00", "3100 \"Gebühren Amazon\" -5,00"},
             {"03.01.2027 1200 \"Amazon-Abrechnung 12345678901 (Teil 2 von 2, 01.2027)\" 54,00",
              "8400 \"Bestellung 2\" 10,00",
              "1360 \"Übertrag Amazon-Abrechnung 12345678901 aus 12.2026\" 45,00",
              "3100 \"Gebühren Amazon\" -1,00"}}}),
    CaseNameFromText());

} // namespace
