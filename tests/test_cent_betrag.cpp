// The cents type: its text is a CLDString's text of the same amount, and it
// reads the report's and the user's forms without a double where they are
// exact, refusing what is no amount or too large.
#include "money/cent_betrag.h"
#include "money/ldstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>

namespace {

using Fehler = CCentFehler;

TEST(CentBetragText, IsTheTextACLDStringMakes) {
    for (const std::int64_t cent : std::initializer_list<std::int64_t>{
             0LL, 1LL, -1LL, 99LL, 100LL, -100LL, 123450LL, -123450LL, 100000000LL, 123456789012LL,
             -999999999999LL, CCentBetrag::kGroesster}) {
        const QString ausDouble = CLDString::FormatiereBetrag(static_cast<double>(cent) / 100.0);
        EXPECT_EQ(CCentBetrag(cent).Text(), ausDouble) << cent;
        EXPECT_EQ(CLDString::FormatiereCent(cent), ausDouble) << cent;
    }
    EXPECT_EQ(CCentBetrag(123450).Text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(CCentBetrag(-1).Text(), QStringLiteral("-0,01"));
}

// Every double a typed sale's computation can produce becomes the cents its
// stored text shows: random values over the whole range, and the classic
// half-cent traps.
TEST(CentBetragAusWert, RoundsAsSetValueRounds) {
    std::mt19937_64 zufall(28);
    std::uniform_real_distribution<double> klein(-2000.0, 2000.0);
    std::uniform_real_distribution<double> gross(-9.9e10, 9.9e10);
    for (int i = 0; i < 20000; ++i) {
        for (const double wert :
             {klein(zufall), gross(zufall), std::round(klein(zufall) * 100) / 100 + 0.005}) {
            const CCentErgebnis e = CCentBetrag::AusWert(wert);
            ASSERT_TRUE(e.Ok()) << wert;
            const QString erwartet = CLDString::FormatiereBetrag(wert);
            if (erwartet == QStringLiteral("-0,00"))
                EXPECT_EQ(e.betrag.Cent(), 0);
            else
                ASSERT_EQ(e.betrag.Text(), erwartet) << wert;
        }
    }
    for (const double wert : {1.005, 2.675, -1.005, 99999.995, 0.015, 1e-9})
        EXPECT_EQ(CCentBetrag::AusWert(wert).betrag.Text(), CLDString::FormatiereBetrag(wert))
            << wert;
}

struct LeseCase {
    const char* text;
    qint64 cent;
    Fehler fehler;
};

void PrintTo(const LeseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class CentBetragAusBerichtKomma : public ::testing::TestWithParam<LeseCase> {};
TEST_P(CentBetragAusBerichtKomma, ReadsTheEuropeanForm) {
    const CCentErgebnis e =
        CCentBetrag::AusBericht(QString::fromUtf8(GetParam().text), CDezimalzeichen::Komma);
    EXPECT_EQ(e.fehler, GetParam().fehler);
    if (e.Ok()) {
        EXPECT_EQ(e.betrag.Cent(), GetParam().cent);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Formen, CentBetragAusBerichtKomma,
    ::testing::Values(LeseCase{"54,20", 5420, Fehler::Keiner},
                      LeseCase{"-54,2", -5420, Fehler::Keiner},
                      LeseCase{" 1.234,56 ", 123456, Fehler::Keiner},
                      LeseCase{"7", 700, Fehler::Keiner}, LeseCase{"1.23,45", 0, Fehler::KeineZahl},
                      LeseCase{"54,201", 0, Fehler::KeineZahl},
                      LeseCase{"54.20", 0, Fehler::KeineZahl}, LeseCase{"", 0, Fehler::KeineZahl},
                      LeseCase{"abc", 0, Fehler::KeineZahl}, LeseCase{"54,", 0, Fehler::KeineZahl},
                      LeseCase{"100.000.000.000,00", 10'000'000'000'000, Fehler::Keiner},
                      LeseCase{"100.000.000.000,01", 0, Fehler::ZuGross},
                      LeseCase{"1000000000000000000000", 0, Fehler::ZuGross}));

TEST(CentBetragAusBericht, ReadsTheUsFormWithItsSeparators) {
    EXPECT_EQ(CCentBetrag::AusBericht(u"54.20", CDezimalzeichen::Punkt).betrag.Cent(), 5420);
    EXPECT_EQ(CCentBetrag::AusBericht(u"-1,234.56", CDezimalzeichen::Punkt).betrag.Cent(), -123456);
    EXPECT_EQ(CCentBetrag::AusBericht(u"54,20", CDezimalzeichen::Punkt).fehler, Fehler::KeineZahl);
}

class CentBetragAusEingabe : public ::testing::TestWithParam<LeseCase> {};
TEST_P(CentBetragAusEingabe, ReadsWhatACLDStringReads) {
    const QString text = QString::fromUtf8(GetParam().text);
    const CCentErgebnis e = CCentBetrag::AusEingabe(text);
    EXPECT_EQ(e.fehler, GetParam().fehler);
    if (!e.Ok())
        return;
    EXPECT_EQ(e.betrag.Cent(), GetParam().cent);
    // The same cents as the text stored into a CLDString and read back.
    EXPECT_EQ(e.betrag.Text(), CLDString(CLDString(text).GetValue()));
}
INSTANTIATE_TEST_SUITE_P(
    Formen, CentBetragAusEingabe,
    ::testing::Values(
        LeseCase{"27,90", 2790, Fehler::Keiner}, LeseCase{"1.234,5", 123450, Fehler::Keiner},
        LeseCase{"-0,01", -1, Fehler::Keiner}, LeseCase{"+3", 300, Fehler::Keiner},
        LeseCase{"12.345", 1234500, Fehler::Keiner}, LeseCase{"1,005", 101, Fehler::Keiner},
        LeseCase{"2,675", 268, Fehler::Keiner}, LeseCase{"1,5e2", 15000, Fehler::Keiner},
        LeseCase{"", 0, Fehler::KeineZahl}, LeseCase{"-", 0, Fehler::KeineZahl},
        LeseCase{"abc", 0, Fehler::KeineZahl}, LeseCase{"1,5e400", 0, Fehler::KeineZahl},
        LeseCase{"1.000.000.000.000.000,00", 0, Fehler::ZuGross},
        LeseCase{"1e15", 0, Fehler::ZuGross}));

TEST(CentBetragMeldung, NamesTheTextAndTheReason) {
    EXPECT_EQ(CCentBetrag::AusEingabe(u"x").Meldung(u"x"),
              QStringLiteral("Der Betrag 'x' ist keine gültige Zahl."));
    EXPECT_EQ(
        CCentBetrag::AusEingabe(u"1e15").Meldung(u"1e15"),
        QStringLiteral("Der Betrag '1e15' ist zu groß, um ihn auf den Cent genau zu buchen."));
}

TEST(CentBetragRechnen, AddsAndComparesExactly) {
    CCentBetrag summe;
    for (int i = 0; i < 10; ++i)
        summe += CCentBetrag(10); // ten times 0,10 is 1,00 exactly, unlike doubles
    EXPECT_EQ(summe, CCentBetrag(100));
    EXPECT_LT(CCentBetrag(-1), CCentBetrag());
    EXPECT_EQ((CCentBetrag(500) - CCentBetrag(750)).Text(), QStringLiteral("-2,50"));
    EXPECT_TRUE((-CCentBetrag()).IstNull());
}

} // namespace
