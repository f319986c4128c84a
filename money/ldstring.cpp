#include "money/ldstring.h"

#include "money/cent_betrag.h"
#include "money/cent_rundung.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// Qt sets the process locale from the environment, so every C conversion
// here is given the "C" locale explicitly.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Writes "%.2f" of v (already biased) into buffer, returns the length.
int FormatFixed2(double v, char* buffer, std::size_t size) {
    if (!std::isfinite(v))
        return std::snprintf(buffer, size, "%f", v); // "inf", "-nan", ...
    int pos = 0;
    if (std::signbit(v))
        buffer[pos++] = '-';
    if (std::fabs(v) >= 9007199254740992.0) {
        // Every double this large is an integer; "%.0f" has no decimal point
        // for the locale to change.
        pos += std::snprintf(buffer + pos, size - pos, "%.0f", std::fabs(v));
        buffer[pos++] = '.';
        buffer[pos++] = '0';
        buffer[pos++] = '0';
        buffer[pos] = '\0';
        return pos;
    }
    std::uint64_t cents = cent_rundung::GerundeteCent(v);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + cents % 10);
        cents /= 10;
    } while (cents != 0 || n < 3);
    for (int i = n - 1; i >= 2; --i)
        buffer[pos++] = digits[i];
    buffer[pos++] = '.';
    buffer[pos++] = digits[1];
    buffer[pos++] = digits[0];
    buffer[pos] = '\0';
    return pos;
}

bool IsCSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The C library's conversion on the text after '.' has been dropped and ','
// turned into '.'; used for every form the fast path below does not cover
// (exponents, hexadecimal, inf/nan, long digit runs).
double ParseWithStrtod(QStringView text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'.')
            continue;
        if (c == u',')
            ascii.push_back('.');
        else if (c < 0x80)
            ascii.push_back(static_cast<char>(c));
        else
            ascii.push_back('\x01'); // any non-ASCII character ends a C conversion
        if (c == 0)
            break;
    }
    return strtod_l(ascii.c_str(), nullptr, CLocale());
}

constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

bool IstNullBetrag(double value) {
    return std::fabs(value) <= kZeroAmountBand;
}

double CLDString::LeseBetrag(QStringView text) {
    // Fast path for plain decimal text with at most 15 significant digits:
    // the integer and the power of ten are exact doubles, so one division
    // gives the correctly rounded value strtod gives.
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && IsCSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int significant = 0;
    int fractionDigits = 0;
    bool anyDigit = false;
    bool inFraction = false;
    qsizetype firstDigit = -1;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.')
            continue;
        if (c == u',') {
            if (inFraction)
                break;
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        if (firstDigit < 0)
            firstDigit = i;
        anyDigit = true;
        if (mantissa != 0 || c != u'0')
            ++significant;
        if (significant > 15)
            return ParseWithStrtod(text);
        mantissa = mantissa * 10 + (c - u'0');
        if (inFraction)
            ++fractionDigits;
    }
    if (!anyDigit)
        return ParseWithStrtod(text); // "inf", "nan", or nothing at all
    if (i < size) {
        const char16_t stop = text[i].unicode();
        if (stop == u'e' || stop == u'E' || stop == u'x' || stop == u'X' || stop == u'p' ||
            stop == u'P')
            return ParseWithStrtod(text);
    }
    if (fractionDigits > 15)
        return ParseWithStrtod(text);
    double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
}

// Whole cents need no rounding: written digit by digit, as the plan writes
// its amounts, with the same text as FormatiereBetrag gives for them (an
// import formats a few amounts per sale).
QString CLDString::FormatiereCent(qint64 cents) {
    return CCentBetrag(cents).Text();
}

QString CLDString::FormatiereBetrag(double value) {
    char text[400];
    const int n = FormatFixed2(cent_rundung::MitZuschlag(value), text, sizeof text);

    // Decimal comma, then thousands points: for k = 7, 10, 13, 16 a point goes
    // after index n - k when that character is a digit (never after a sign).
    char grouped[420];
    int insertAfter[4];
    int inserts = 0;
    for (int k = 7; k <= 16; k += 3) {
        if (n >= k && text[n - k] >= '0' && text[n - k] <= '9')
            insertAfter[inserts++] = n - k;
    }
    int out = 0;
    int nextInsert = inserts - 1; // leftmost insertion first
    for (int i = 0; i < n; ++i) {
        grouped[out++] = text[i] == '.' ? ',' : text[i];
        if (nextInsert >= 0 && insertAfter[nextInsert] == i) {
            grouped[out++] = '.';
            --nextInsert;
        }
    }
    return QString::fromLatin1(grouped, out);
}

double CLDString::AufCentRunden(double value) {
    // The text holds the cents exactly; reading it back gives the double
    // nearest to cents / 100, which is what the division gives as long as
    // the cents are an exact double. Beyond that (and for inf and nan) the
    // text itself decides.
    const double biased = cent_rundung::MitZuschlag(value);
    constexpr std::uint64_t kExactCents = std::uint64_t{1} << 53;
    if (!std::isfinite(biased) || std::fabs(biased) >= 9007199254740992.0)
        return LeseBetrag(FormatiereBetrag(value));
    const std::uint64_t cents = cent_rundung::GerundeteCent(biased);
    if (cents >= kExactCents)
        return LeseBetrag(FormatiereBetrag(value));
    const double rounded = static_cast<double>(cents) / 100.0;
    return std::signbit(biased) ? -rounded : rounded;
}

double CLDString::GetValue() const {
    return LeseBetrag(*this);
}

void CLDString::SetValue(double value) {
    QString::operator=(FormatiereBetrag(value));
}

void CLDString::SetPercent(double value) {
    SetValue(value);
    append(u'%');
}

namespace cent_rundung {

// One-hundredth of a cent away from zero, so that doubles lying just below a
// half cent (1.005 is stored as 1.00499999...) still round up.
double MitZuschlag(double x) {
    if (x > kZeroAmountBand)
        return x + 0.0001;
    if (x < -kZeroAmountBand)
        return x - 0.0001;
    return x;
}

// Cents of |v| rounded exactly as printf("%.2f") rounds the exact binary
// value (ties to even). Valid for finite |v| < 2^53.
std::uint64_t GerundeteCent(double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::fabs(v));
    const int exponentField = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent;
    if (exponentField == 0) {
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponentField - 1075;
    }
    if (mantissa == 0)
        return 0;
    if (exponent >= 0)
        return (mantissa << exponent) * 100;     // |v| < 2^53 keeps this in range
    const std::uint64_t scaled = mantissa * 100; // < 2^60
    const int shift = -exponent;
    if (shift >= 64)
        return 0; // scaled < 2^60 is far below half of 2^shift
    const std::uint64_t quotient = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1)))
        return quotient + 1;
    return quotient;
}

} // namespace cent_rundung
