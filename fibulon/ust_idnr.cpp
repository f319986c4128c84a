#include "ust_idnr.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace fibulon {
namespace {

int Digit(QChar c) {
    return c.unicode() - u'0';
}

// The number behind the prefix, as digits; -1 where a character is none.
template <std::size_t N> std::array<int, N> Digits(QStringView number) {
    std::array<int, N> digits{};
    for (std::size_t i = 0; i < N; ++i)
        digits[i] = i < static_cast<std::size_t>(number.size()) && number[i].isDigit()
                        ? Digit(number[i])
                        : -1;
    return digits;
}

// Luhn over all digits, the last being the check digit.
bool PassesLuhn(QStringView digits) {
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int value = Digit(digits[digits.size() - 1 - i]);
        if (i % 2 == 1) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
    }
    return sum % 10 == 0;
}

// ISO 7064 MOD 11,10 (Germany).
bool CheckDe(QStringView n) {
    const auto d = Digits<9>(n);
    int product = 10;
    for (int i = 0; i < 8; ++i) {
        int sum = (d[i] + product) % 10;
        if (sum == 0)
            sum = 10;
        product = (2 * sum) % 11;
    }
    int check = 11 - product;
    if (check == 10)
        check = 0;
    return check == d[8];
}

// "U" and eight digits; the digits in even places count their cross sum twice.
bool CheckAt(QStringView n) {
    const auto d = Digits<8>(n.mid(1));
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        const int value = i % 2 == 0 ? d[i] : d[i] * 2;
        sum += value / 10 + value % 10;
    }
    return (10 - (sum + 4) % 10) % 10 == d[7];
}

// 97 minus the first eight digits modulo 97 gives the last two.
bool CheckBe(QStringView n) {
    return 97 - n.left(8).toInt() % 97 == n.mid(8, 2).toInt();
}

// A legal person's eight digits, weights 8 to 2, modulo 11.
bool CheckCz(QStringView n) {
    if (n.size() != 8)
        return true; // a natural person's number: form only
    const auto d = Digits<8>(n);
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += d[i] * (8 - i);
    return (11 - sum % 11) % 10 == d[7];
}

// Weights 2^8 down to 2, modulo 11, modulo 10.
bool CheckEl(QStringView n) {
    const auto d = Digits<9>(n);
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += d[i] << (8 - i);
    return sum % 11 % 10 == d[8];
}

bool CheckEs(QStringView n) {
    static const QString nifLetters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    const QChar first = n[0];
    const QChar last = n[8];
    if (first.isDigit() || first == u'X' || first == u'Y' || first == u'Z') {
        // A person (NIF), or a foreigner (NIE, X/Y/Z standing for 0/1/2).
        QString digits = n.left(8).toString();
        if (!first.isDigit())
            digits[0] = QChar(u'0' + (first.unicode() - u'X'));
        return last == nifLetters[digits.toInt() % 23];
    }
    // A legal person (CIF): a letter, seven digits, a digit or letter.
    int sum = 0;
    for (int i = 1; i <= 7; ++i) {
        int value = Digit(n[i]);
        if (i % 2 == 1) {
            value *= 2;
            value = value / 10 + value % 10;
        }
        sum += value;
    }
    const int control = (10 - sum % 10) % 10;
    return last == QChar(u'0' + control) || last == QStringLiteral("JABCDEFGHI")[control];
}

// A numeric key is 12 + 3 × (SIREN mod 97), modulo 97; letter keys are not
// published.
bool CheckFr(QStringView n) {
    if (!n[0].isDigit() || !n[1].isDigit())
        return true;
    const qint64 siren = n.mid(2).toLongLong();
    return n.left(2).toInt() == (12 + 3 * (siren % 97)) % 97;
}

bool CheckIt(QStringView n) {
    return PassesLuhn(n);
}

// The old form: weights 9 to 2 modulo 11 on the first nine digits; the sole
// trader's form since 2020: the whole "NL…" text modulo 97 is 1.
bool CheckNl(QStringView n) {
    const auto d = Digits<9>(n);
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += d[i] * (9 - i);
    if (sum % 11 == d[8])
        return true;
    const QString all = QStringLiteral("NL") + n.toString();
    int rest = 0;
    for (const QChar c : all) {
        const int value = c.isDigit() ? Digit(c) : c.unicode() - u'A' + 10;
        rest = (rest * (value >= 10 ? 100 : 10) + value) % 97;
    }
    return rest == 1;
}

bool CheckPl(QStringView n) {
    static constexpr int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    const auto d = Digits<10>(n);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += d[i] * weights[i];
    return sum % 11 == d[9];
}

bool CheckSe(QStringView n) {
    return PassesLuhn(n.left(10));
}

bool NoCheckDigit(QStringView) {
    return true;
}

struct Country {
    const char* prefix;
    const char* form; // of the number behind the prefix
    bool (*check)(QStringView);
};

// The forms of the EU's "VAT identification number structure" table.
const Country kCountries[] = {
    {"AT", "U\\d{8}", CheckAt},
    {"BE", "[01]\\d{9}", CheckBe},
    {"BG", "\\d{9,10}", NoCheckDigit},
    {"CY", "\\d{8}[A-Z]", NoCheckDigit},
    {"CZ", "\\d{8,10}", CheckCz},
    {"DE", "\\d{9}", CheckDe},
    {"DK", "\\d{8}", NoCheckDigit},
    {"EE", "\\d{9}", NoCheckDigit},
    {"EL", "\\d{9}", CheckEl},
    {"ES", "[A-Z0-9]\\d{7}[A-Z0-9]", CheckEs},
    {"FI", "\\d{8}", NoCheckDigit},
    {"FR", "[A-HJ-NP-Z0-9]{2}\\d{9}", CheckFr},
    {"HR", "\\d{11}", NoCheckDigit},
    {"HU", "\\d{8}", NoCheckDigit},
    {"IE", "\\d[A-Z0-9+*]\\d{5}[A-Z]{1,2}", NoCheckDigit},
    {"IT", "\\d{11}", CheckIt},
    {"LT", "\\d{9}|\\d{12}", NoCheckDigit},
    {"LU", "\\d{8}", NoCheckDigit},
    {"LV", "\\d{11}", NoCheckDigit},
    {"MT", "\\d{8}", NoCheckDigit},
    {"NL", "\\d{9}B\\d{2}", CheckNl},
    {"PL", "\\d{10}", CheckPl},
    {"PT", "\\d{9}", NoCheckDigit},
    {"RO", "[1-9]\\d{1,9}", NoCheckDigit},
    {"SE", "\\d{10}01", CheckSe},
    {"SI", "\\d{8}", NoCheckDigit},
    {"SK", "\\d{10}", NoCheckDigit},
    {"XI", "\\d{9}|\\d{12}|GD\\d{3}|HA\\d{3}", NoCheckDigit},
};

} // namespace

bool IsValidUstIdNr(QStringView text) {
    if (text.size() < 4 || text.size() > 15)
        return false;
    const QStringView prefix = text.left(2);
    const QStringView number = text.mid(2);
    for (const Country& country : kCountries) {
        if (prefix != QLatin1String(country.prefix))
            continue;
        const QRegularExpression form(
            QRegularExpression::anchoredPattern(QLatin1String(country.form)));
        return form.match(number).hasMatch() && country.check(number);
    }
    return false;
}

} // namespace fibulon
