#include "money/ldstring.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace {

struct FormatCase {
    double value;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " -> " << c.text;
}

class SetValueTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SetValueTable, FormatsGermanTextWithBiasAndGrouping) {
    CLDString amount;
    amount.SetValue(GetParam().value);
    EXPECT_EQ(amount, QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, SetValueTable,
    ::testing::Values(
        FormatCase{0, "0,00"}, FormatCase{1234.5, "1.234,50"}, FormatCase{-1234.5, "-1.234,50"},
        FormatCase{-234.5, "-234,50"}, FormatCase{1000000, "1.000.000,00"},
        FormatCase{123456.789, "123.456,79"}, FormatCase{1.005, "1,01"}, FormatCase{2.675, "2,68"},
        FormatCase{99999.995, "100.000,00"}, FormatCase{1e15, "1000.000.000.000.000,00"},
        FormatCase{0.0000001, "0,00"}, FormatCase{-0.0000001, "-0,00"}, FormatCase{-0.001, "-0,00"},
        FormatCase{-0.0, "-0,00"}, FormatCase{999999.994, "999.999,99"},
        FormatCase{-100000, "-100.000,00"}, FormatCase{123456789012345.0, "123.456.789.012.345,00"},
        FormatCase{1e20, "100000000.000.000.000.000,00"}, FormatCase{INFINITY, "inf"}));

TEST(CLDString, SetPercentAppendsSign) {
    CLDString percent;
    percent.SetPercent(15);
    EXPECT_EQ(percent, QStringLiteral("15,00%"));
}

struct ParseCase {
    const char* text;
    double value;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" -> " << c.value;
}

class GetValueTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GetValueTable, ReadsAsTheCLibraryDoes) {
    const CLDString amount(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(amount.GetValue(), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GetValueTable,
    ::testing::Values(ParseCase{"1.234,50", 1234.5}, ParseCase{"1.000.000,00", 1000000},
                      ParseCase{"15,00%", 15}, ParseCase{"12.5", 125}, ParseCase{"1,2,3", 1.2},
                      ParseCase{" 7,5", 7.5}, ParseCase{"", 0}, ParseCase{"-", 0},
                      ParseCase{"abc", 0}, ParseCase{"\t\n-3,25x", -3.25}, ParseCase{"+4", 4},
                      ParseCase{",5", 0.5}, ParseCase{"5,", 5}, ParseCase{"-.5", -5},
                      ParseCase{"1,5e2", 150}, ParseCase{"0x10", 16},
                      ParseCase{"1234567890123456789", 1234567890123456789.0},
                      ParseCase{"0,1", 0.1}, ParseCase{"Ä5", 0}, ParseCase{"5Ä", 5}));

TEST(CLDString, NegativeZeroTextIsZero) {
    const CLDString amount(QStringLiteral("-0,00"));
    EXPECT_TRUE(std::signbit(amount.GetValue()));
    EXPECT_TRUE(amount.IsZero());
}

TEST(CLDString, DefaultIsEmptyAndReadsZero) {
    const CLDString amount;
    EXPECT_TRUE(amount.isEmpty());
    EXPECT_EQ(amount.GetValue(), 0.0);
}

TEST(CLDString, AssignedTextStaysAsItCame) {
    CLDString amount;
    amount = QStringLiteral("15,0");
    EXPECT_EQ(amount, QStringLiteral("15,0"));
    EXPECT_EQ(amount.GetValue(), 15.0);
}

TEST(ZeroTest, BandIsInclusive) {
    EXPECT_TRUE(IstNullBetrag(2.5e-7));
    EXPECT_TRUE(IstNullBetrag(-2.5e-7));
    EXPECT_FALSE(IstNullBetrag(2.6e-7));
    EXPECT_FALSE(IstNullBetrag(0.01));
}

TEST(CLDString, NormalisedTextIsAFixedPointAndTypedTextNormalises) {
    for (const char* text : {"1.234,50", "-0,01", "999.999.999,99", "0,00"}) {
        CLDString amount(QString::fromUtf8(text));
        EXPECT_EQ(CLDString(amount.GetValue()), amount) << text;
    }
    EXPECT_EQ(CLDString(CLDString(QStringLiteral("1234,5")).GetValue()),
              QStringLiteral("1.234,50"));
}

// The reference: "%.2f" of the biased value with the C library, turned into
// the German form by the same rules.
std::string ReferenceFormat(double x) {
    double v = x;
    if (v > 2.5e-7)
        v += 0.0001;
    else if (v < -2.5e-7)
        v -= 0.0001;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string text(buffer);
    for (char& c : text)
        if (c == '.')
            c = ',';
    const int n = static_cast<int>(text.size());
    for (int k = 7; k <= 16; k += 3)
        if (n >= k && std::isdigit(static_cast<unsigned char>(text[n - k])))
            text.insert(n - k + 1, ".");
    return text;
}

TEST(CLDStringProperty, AgreesWithPrintfOnRandomAmounts) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decade(-9, 15);
    for (int i = 0; i < 300000; ++i) {
        double x;
        switch (i % 5) {
        case 0: // whole cents
            x = static_cast<double>(cents(random)) / 100.0;
            break;
        case 1: // exact half cents: the ties the bias is for
            x = (static_cast<double>(cents(random)) + 0.5) / 100.0;
            break;
        case 2: // any magnitude
            x = unit(random) * std::pow(10.0, decade(random));
            break;
        case 3: // near 1e15
            x = 1e15 + unit(random) * 1e6;
            break;
        default: // around the zero band
            x = unit(random) * 1e-6;
            break;
        }
        ASSERT_EQ(CLDString(x).toStdString(), ReferenceFormat(x)) << "x = " << x;
        // The normalised text reads back to the same cents.
        const double back = CLDString(x).GetValue();
        ASSERT_EQ(CLDString(back).toStdString(), CLDString(x).toStdString());
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CLDStringProperty, ParsingAgreesWithStrtod) {
    std::mt19937 random(7);
    const std::string alphabet = "0123456789,.-+ e%";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 20);
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int n = length(random);
        for (int k = 0; k < n; ++k)
            text.push_back(alphabet[pick(random)]);
        std::string converted;
        for (char ch : text)
            if (ch != '.')
                converted.push_back(ch == ',' ? '.' : ch);
        const double expected = strtod_l(converted.c_str(), nullptr, c);
        const double actual = CLDString(QString::fromStdString(text)).GetValue();
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0)
            << "text '" << text << "' expected " << expected << " got " << actual;
    }
    freelocale(c);
}

// AufCentRunden is the stored-and-read-back value bit for bit, sign of zero
// included: on the edges of the bias, the zero band, half cents, the
// largest exact cents and beyond, inf and nan, and on random amounts.
TEST(CLDStringProperty, RoundToCentsIsTheValueReadBack) {
    auto same = [](double value) {
        const double expected = CLDString(value).GetValue();
        const double got = CLDString::AufCentRunden(value);
        if (std::isnan(expected))
            return std::isnan(got);
        return std::memcmp(&expected, &got, sizeof got) == 0;
    };
    const double edges[] = {0.0,
                            -0.0,
                            2.5e-7,
                            -2.5e-7,
                            2.5000001e-7,
                            -2.6e-7,
                            1e-9,
                            -1e-9,
                            0.004,
                            -0.004,
                            0.0049,
                            -0.0049,
                            0.005,
                            -0.005,
                            1.005,
                            2.675,
                            -2.675,
                            0.995,
                            1.1385,
                            12.3449,
                            12.345,
                            1234567.895,
                            90071992547409.9,
                            90071992547409.95,
                            90071992547410.0,
                            -90071992547409.95,
                            9007199254740991.0,
                            9007199254740992.0,
                            1e17,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min()};
    for (const double value : edges)
        EXPECT_TRUE(same(value)) << value;
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> cents(-1e6, 1e6);
    std::uniform_int_distribution<int> exponent(-12, 15);
    for (int i = 0; i < 200000; ++i) {
        const double small = cents(random) / 100.0;
        const double any = std::ldexp(cents(random), exponent(random) * 2);
        ASSERT_TRUE(same(small)) << small;
        ASSERT_TRUE(same(any)) << any;
    }
}

} // namespace
