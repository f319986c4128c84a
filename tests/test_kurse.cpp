// Exchange rates: the rate type converts exactly, the two rate files are read
// or refused with the line named, and a typed rate is stored without losing
// any line the user keeps in the file.
#include "kurse/kurse.h"
#include "money/kurs.h"

#include "support/temp_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

CKurs Kurs(const char* text) {
    const std::optional<CKurs> kurs = CKurs::AusText(QString::fromUtf8(text), u',');
    EXPECT_TRUE(kurs) << text;
    return kurs.value_or(CKurs());
}

QByteArray DateiInhalt(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

// original / rate to the cent, half away from zero, for both signs; a rate
// with many decimals and the largest amount stay exact.
TEST(Kurs, ConvertsToEuroCentsHalfAwayFromZero) {
    struct Case {
        const char* kurs;
        std::int64_t original;
        std::int64_t euro;
    } const cases[] = {
        {"0,8500", 10000, 11765},   // 117,647… -> 117,65
        {"0,8500", -10000, -11765}, // the sign does not change the rounding
        {"0,8", 1, 1},              // 1,25 cent -> 1
        {"0,8", 2, 3},              // 2,5 cent: a half, away from zero
        {"0,8", -2, -3},
        {"4,2783", 123456, 28856}, // 288,5562… zloty -> 28,86 €
        {"11,2215", 99900, 8903},  // 89,026… kronor
        {"1", 4711, 4711},
        {"0,000001", 1, 1000000},                  // the smallest rate
        {"0,85215", 1000000000000, 1173502317667}, // ten billion pounds, exact
    };
    for (const Case& c : cases) {
        const CCentErgebnis euro = Kurs(c.kurs).InEuro(CCentBetrag(c.original));
        ASSERT_TRUE(euro.Ok()) << c.kurs << " " << c.original;
        EXPECT_EQ(euro.betrag.Cent(), c.euro) << c.kurs << " " << c.original;
    }
    EXPECT_EQ(Kurs("0,000001").InEuro(CCentBetrag(CCentBetrag::kGroesster)).fehler,
              CCentFehler::ZuGross);
}

TEST(Kurs, KeepsTheDigitsAsWrittenAndRefusesWhatIsNoRate) {
    EXPECT_EQ(Kurs("0,8500").Text(), QStringLiteral("0,8500"));
    EXPECT_EQ(Kurs(" 11 ").Text(), QStringLiteral("11"));
    EXPECT_EQ(CKurs::AusText(u"0.85215", u'.')->Text(), QStringLiteral("0,85215"));
    for (const char* falsch : {"", "0", "0,0000", "-0,85", "0,8500000", "1.000,5", "abc", ",85",
                               "0,", "1000000", "0,85 GBP"})
        EXPECT_FALSE(CKurs::AusText(QString::fromUtf8(falsch), u',')) << falsch;
}

TEST(KurseMonatsdatei, ReadsTheUsersTable) {
    CKurse kurse;
    const QByteArray datei = "\xEF\xBB\xBF"
                             "Monat;Währung;Kurs\r\n"
                             "2026-03;GBP;0,8500\r\n"
                             "\r\n"
                             "\"2026-04\";\"gbp\";\"0,8612\";\r\n"
                             "2026-04;PLN;4.2783\r\n";
    ASSERT_EQ(kurse.MonatsdateiLesen(datei), QString());
    EXPECT_EQ(kurse.Monatskurs(u"GBP", 202603), Kurs("0,8500"));
    EXPECT_EQ(kurse.Monatskurs(u"GBP", 202604), Kurs("0,8612"));
    EXPECT_EQ(kurse.Monatskurs(u"PLN", 202604), Kurs("4,2783"));
    EXPECT_FALSE(kurse.Monatskurs(u"PLN", 202603));
    EXPECT_FALSE(kurse.Monatskurs(u"SEK", 202604));
}

// A malformed file is refused as a whole with its line; what was known stays.
TEST(KurseMonatsdatei, MalformedLineIsNamedAndNothingOfTheFileIsTaken) {
    struct Case {
        const char* name;
        QByteArray zeilen; // after the header
        QStringList mustContain;
    } const cases[] = {
        {"no header", "", {"Zeile 1", "Monat;Währung;Kurs"}},
        {"month", "2026-13;GBP;0,85\n", {"Zeile 2", "'2026-13'"}},
        {"currency", "2026-03;Pfund;0,85\n", {"Zeile 2", "'Pfund'"}},
        {"euro", "2026-03;EUR;1\n", {"Zeile 2", "'EUR'"}},
        {"rate", "2026-03;GBP;0\n", {"Zeile 2", "'0'"}},
        {"fields", "2026-03;GBP\n", {"Zeile 2", "drei Felder"}},
        {"two rates for one month",
         "2026-03;SEK;11,2\n2026-03;GBP;0,85\n2026-03;GBP;0,86\n",
         {"Zeile 4", "Zeile 3", "GBP", "2026-03"}},
    };
    for (const Case& c : cases) {
        CKurse kurse;
        kurse.MonatskursSetzen(QStringLiteral("SEK"), 202601, Kurs("11,5"));
        const QByteArray datei =
            (QByteArray(c.name) == "no header" ? QByteArray("2026-03;GBP;0,85\n")
                                               : "Monat;Währung;Kurs\n" + c.zeilen);
        const QString fehler = kurse.MonatsdateiLesen(datei);
        EXPECT_TRUE(fehler.contains(QStringLiteral("kurse.csv"))) << c.name;
        for (const QString& text : c.mustContain)
            EXPECT_TRUE(fehler.contains(text)) << c.name << ": " << fehler.toStdString();
        EXPECT_FALSE(kurse.Monatskurs(u"GBP", 202603)) << c.name;
        EXPECT_FALSE(kurse.Monatskurs(u"SEK", 202603)) << c.name;
        EXPECT_TRUE(kurse.Monatskurs(u"SEK", 202601)) << c.name;
    }
    CKurse kurse;
    EXPECT_EQ(kurse.MonatsdateiLesen("Monat;Währung;Kurs\n2026-03;GBP;0,85\n2026-03;GBP;0,85\n"),
              QString())
        << "the same rate twice is no contradiction";
}

// The ECB publishes nothing on weekends and TARGET holidays: a day without a
// line takes the last published rate before it; "N/A" is no rate.
TEST(KurseEzbDatei, DayWithoutRateTakesTheLastPublishedOne) {
    CKurse kurse;
    const QByteArray datei = "Date,USD,GBP,PLN,SEK,\n"
                             "2026-04-07,1.0823,0.85215,4.2783,11.2215,\n"
                             // 2026-04-03 and 2026-04-06: Good Friday, Easter Monday
                             "2026-04-02,1.0800,0.85100,4.2800,N/A,\n"
                             "2026-04-01,1.0790,0.85050,4.2810,11.3000,\n";
    ASSERT_EQ(kurse.EzbDateiLesen(datei), QString());
    const auto ostermontag = kurse.EzbKurs(u"GBP", QDate(2026, 4, 6));
    ASSERT_TRUE(ostermontag);
    EXPECT_EQ(ostermontag->m_datum, QDate(2026, 4, 2));
    EXPECT_EQ(ostermontag->m_kurs.Text(), QStringLiteral("0,85100"));
    EXPECT_EQ(kurse.EzbKurs(u"GBP", QDate(2026, 4, 7))->m_kurs.Text(), QStringLiteral("0,85215"));
    EXPECT_EQ(kurse.EzbKurs(u"SEK", QDate(2026, 4, 2))->m_datum, QDate(2026, 4, 1));
    EXPECT_FALSE(kurse.EzbKurs(u"GBP", QDate(2026, 3, 31)));
    EXPECT_FALSE(kurse.EzbKurs(u"GBP", QDate(2026, 4, 20))) << "more than a week without a rate";
    EXPECT_FALSE(kurse.EzbKurs(u"CHF", QDate(2026, 4, 7)));

    CKurse kaputt;
    const QString fehler =
        kaputt.EzbDateiLesen("Date,GBP\n2026-04-07,0.85\n2026-04-02,0,85\n2026-04-01,x\n");
    EXPECT_TRUE(fehler.contains(QStringLiteral("eurofxref-hist.csv")));
    // A decimal comma splits the cell: "0" is no rate.
    EXPECT_TRUE(fehler.contains(QStringLiteral("Zeile 3"))) << fehler.toStdString();
    EXPECT_TRUE(kaputt.EzbDateiLesen("Date,GBP\n2026-04-31,0.85\n")
                    .contains(QStringLiteral("'2026-04-31'")));
    EXPECT_FALSE(kaputt.EzbKurs(u"GBP", QDate(2026, 4, 7)));
    EXPECT_TRUE(kaputt.EzbDateiLesen("Monat;Währung;Kurs\n").contains(QStringLiteral("Zeile 1")));
}

// Storing a typed rate replaces only that month's line; comments, blank lines,
// other currencies and line ends stay as the user wrote them.
TEST(KurseMonatsdatei, TypedRateIsStoredKeepingEveryOtherLine) {
    const QByteArray vorher = "Monat;Währung;Kurs\r\n"
                              "2026-03;GBP;0,8500\r\n"
                              "2026-04;gbp;0,9999\r\n"
                              "\r\n"
                              "2026-04;PLN;4,2783\r\n";
    EXPECT_EQ(CKurse::MitMonatskurs(vorher, QStringLiteral("GBP"), 202604, Kurs("0,8612")),
              QByteArray("Monat;Währung;Kurs\r\n"
                         "2026-03;GBP;0,8500\r\n"
                         "2026-04;GBP;0,8612\r\n"
                         "\r\n"
                         "2026-04;PLN;4,2783\r\n"));
    EXPECT_EQ(CKurse::MitMonatskurs(QByteArray(), QStringLiteral("SEK"), 202605, Kurs("11,2")),
              QByteArray("Monat;Währung;Kurs\n2026-05;SEK;11,2\n"));

    TempEnvironment umgebung;
    const QString ordner = umgebung.dataHome() + QStringLiteral("/saldino");
    CKurse kurse;
    ASSERT_EQ(kurse.MonatskursSpeichern(ordner, QStringLiteral("PLN"), 202605, Kurs("4,31")),
              QString());
    ASSERT_EQ(kurse.MonatskursSpeichern(ordner, QStringLiteral("GBP"), 202605, Kurs("0,86")),
              QString());
    EXPECT_EQ(DateiInhalt(ordner + QStringLiteral("/kurse.csv")),
              QByteArray("Monat;Währung;Kurs\n2026-05;PLN;4,31\n2026-05;GBP;0,86\n"));
    CKurse neu;
    EXPECT_EQ(neu.Laden(ordner), QString());
    EXPECT_EQ(neu.Monatskurs(u"PLN", 202605), Kurs("4,31"));
    EXPECT_EQ(CKurse::StandardOrdner(), ordner);
}

// A broken file in the data folder is named; the other file is still read.
TEST(KurseLaden, BrokenFileIsNamedAndTheOtherStillRead) {
    TempEnvironment umgebung;
    const QString ordner = umgebung.dataHome() + QStringLiteral("/saldino");
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile monat(ordner + QStringLiteral("/kurse.csv"));
    ASSERT_TRUE(monat.open(QIODevice::WriteOnly));
    monat.write("Monat;Währung;Kurs\n2026-03;GBP;x\n");
    monat.close();
    QFile ezb(ordner + QStringLiteral("/eurofxref-hist.csv"));
    ASSERT_TRUE(ezb.open(QIODevice::WriteOnly));
    ezb.write("Date,GBP,\n2026-03-31,0.85,\n");
    ezb.close();
    CKurse kurse;
    const QString fehler = kurse.Laden(ordner);
    EXPECT_TRUE(fehler.contains(QStringLiteral("kurse.csv"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Zeile 2")));
    EXPECT_TRUE(kurse.EzbKurs(u"GBP", QDate(2026, 3, 31)));
    EXPECT_EQ(CKurse().Laden(umgebung.root() + QStringLiteral("/nirgends")), QString());
}

} // namespace
