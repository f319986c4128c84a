#include "controls/report_compare.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

template <class T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

qsizetype SkipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

int CompareCodeUnits(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i).unicode() < b.at(i).unicode() ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

// The characters strtod might read, as ASCII; stops at the first other one.
std::string AsciiPrefix(const QString& text, qsizetype from) {
    std::string ascii;
    for (qsizetype i = from; i < text.size() && text.at(i).unicode() < 0x80; ++i)
        ascii += static_cast<char>(text.at(i).unicode());
    return ascii;
}

bool StartsWithHexPrefix(const std::string& s) {
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return false;
    const char next = s[2] == '.' && s.size() > 3 ? s[3] : s[2];
    return std::isxdigit(static_cast<unsigned char>(next));
}

struct NamedMonth {
    bool found = false;
    int month = 0;
};

NamedMonth MatchMonthName(QString token, const QLocale& locale) {
    if (token.endsWith(u'.'))
        token.chop(1);
    for (int month = 1; month <= 12; ++month) {
        for (QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            QString name = locale.monthName(month, format);
            QString standalone = locale.standaloneMonthName(month, format);
            if (name.endsWith(u'.'))
                name.chop(1);
            if (standalone.endsWith(u'.'))
                standalone.chop(1);
            if (token.compare(name, Qt::CaseInsensitive) == 0 || token.compare(standalone, Qt::CaseInsensitive) == 0)
                return {true, month};
        }
    }
    return {};
}

// Positions of day, month and year in the locale's short date format.
struct DateOrder {
    int day = 0, month = 1, year = 2;
};

DateOrder LocaleDateOrder(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0)
        return {};
    auto rank = [&](qsizetype pos) { return int(pos > d) + int(pos > m) + int(pos > y); };
    return {rank(d), rank(m), rank(y)};
}

int FullYear(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

struct TimeOfDay {
    bool found = false;
    bool valid = true;
    double fraction = 0;
};

// Takes "h:mm[:ss] [AM|PM]" out of the text.
TimeOfDay TakeTime(QString& text, const QLocale& locale) {
    static const QRegularExpression pattern(
        QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([^\\s\\d.,/:-]+))?"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    TimeOfDay time;
    time.found = true;
    int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString designator = match.captured(4);
    if (!designator.isEmpty()) {
        const bool am = designator.compare(locale.amText(), Qt::CaseInsensitive) == 0 ||
                        designator.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
        const bool pm = designator.compare(locale.pmText(), Qt::CaseInsensitive) == 0 ||
                        designator.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hours < 1 || hours > 12)
            time.valid = false;
        hours = (hours % 12) + (pm ? 12 : 0);
    }
    if (hours > 23 || minutes > 59 || seconds > 59)
        time.valid = false;
    time.fraction = (hours * 3600 + minutes * 60 + seconds) / 86400.0;
    text.remove(match.capturedStart(), match.capturedLength());
    return time;
}

std::optional<QDate> ParseDatePart(const QString& text, const QLocale& locale) {
    static const QRegularExpression separators(QStringLiteral("[\\s./,-]+"));
    const QStringList tokens = text.split(separators, Qt::SkipEmptyParts);
    QStringList numbers;
    int namedMonth = 0;
    for (const QString& token : tokens) {
        bool isNumber = true;
        for (QChar c : token)
            isNumber = isNumber && c.unicode() >= u'0' && c.unicode() <= u'9';
        if (isNumber) {
            numbers << token;
            continue;
        }
        const NamedMonth month = MatchMonthName(token, locale);
        if (!month.found || namedMonth != 0)
            return std::nullopt;
        namedMonth = month.month;
    }

    const DateOrder order = LocaleDateOrder(locale);
    int day = 0, month = 0, year = QDate::currentDate().year();
    if (namedMonth != 0) {
        month = namedMonth;
        if (numbers.size() == 1) {
            day = numbers[0].toInt();
        } else if (numbers.size() == 2) {
            const bool yearFirst = numbers[0].size() > 2 || (numbers[1].size() <= 2 && order.year < order.day);
            day = numbers[yearFirst ? 1 : 0].toInt();
            year = FullYear(numbers[yearFirst ? 0 : 1]);
        } else {
            return std::nullopt;
        }
    } else if (numbers.size() == 3) {
        if (numbers[0].size() > 2) { // ISO order
            year = FullYear(numbers[0]);
            month = numbers[1].toInt();
            day = numbers[2].toInt();
        } else {
            day = numbers[order.day].toInt();
            month = numbers[order.month].toInt();
            year = FullYear(numbers[order.year]);
        }
    } else if (numbers.size() == 2) {
        const bool dayFirst = order.day < order.month;
        day = numbers[dayFirst ? 0 : 1].toInt();
        month = numbers[dayFirst ? 1 : 0].toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<quint32> ParseHexCell(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i + 2 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') &&
        HexDigitValue(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    const qsizetype firstDigit = i;
    for (; i < text.size() && HexDigitValue(text.at(i)) >= 0; ++i) {
        value = value * 16 + HexDigitValue(text.at(i));
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (i == firstDigit || i != text.size())
        return std::nullopt;
    if (overflow)
        return 0xFFFFFFFFu;
    const auto magnitude = static_cast<quint32>(value);
    return negative ? static_cast<quint32>(0u - magnitude) : magnitude;
}

std::optional<double> ParseNumberCell(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    QString t = text;
    t.replace(u',', u'.');
    const qsizetype start = SkipBlanks(t, 0);
    std::string ascii = AsciiPrefix(t, start);
    size_t pos = 0;
    bool negative = false;
    if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) {
        negative = ascii[pos] == '-';
        ++pos;
    }
    const char* first = ascii.data() + pos;
    const char* last = ascii.data() + ascii.size();
    double value = 0;
    std::from_chars_result result{};
    if (StartsWithHexPrefix(ascii.substr(pos)))
        result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    else
        result = std::from_chars(first, last, value, std::chars_format::general);
    // Out of range still converts in C (to HUGE_VAL or 0); only no digits at all fails.
    if (result.ec == std::errc::invalid_argument)
        return std::nullopt;
    const qsizetype end = start + (result.ptr - ascii.data());
    if (end != t.size() && !(end == t.size() - 1 && t.at(end) == u'%'))
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // C gives HUGE_VAL for too large and 0 for too small values.
        const std::string digits(first, result.ptr);
        const size_t exponent = digits.find_first_of("eEpP");
        const bool tiny = exponent != std::string::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

std::optional<double> ParseDateCell(const QString& text, const QLocale& locale) {
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    const TimeOfDay time = TakeTime(rest, locale);
    if (!time.valid)
        return std::nullopt;
    rest = rest.trimmed();
    static const QDate oleEpoch(1899, 12, 30);
    if (rest.isEmpty())
        return time.found ? std::optional<double>(time.fraction) : std::nullopt;
    const std::optional<QDate> date = ParseDatePart(rest, locale);
    if (!date)
        return std::nullopt;
    return static_cast<double>(oleEpoch.daysTo(*date)) + time.fraction;
}

int CompareCellTexts(const QString& a, const QString& b, const QLocale& locale) {
    if (!a.isEmpty() && !b.isEmpty()) {
        const std::optional<quint32> hexA = ParseHexCell(a);
        const std::optional<quint32> hexB = hexA ? ParseHexCell(b) : std::nullopt;
        if (hexA && hexB)
            return Sign(*hexA, *hexB);
    }
    const std::optional<double> numberA = ParseNumberCell(a);
    const std::optional<double> numberB = numberA ? ParseNumberCell(b) : std::nullopt;
    if (numberA && numberB)
        return Sign(*numberA, *numberB);
    const std::optional<double> dateA = ParseDateCell(a, locale);
    const std::optional<double> dateB = dateA ? ParseDateCell(b, locale) : std::nullopt;
    if (dateA && dateB)
        return Sign(*dateA, *dateB);
    return CompareCodeUnits(a, b);
}
