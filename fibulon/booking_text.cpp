#include "booking_text.h"

#include "booking_text_reader.h"
#include "foreign_amount.h"
#include "ust_idnr.h"

#include <limits>

namespace fibulon {
namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A line with a buyer's VAT id: a tax-free intra-EU delivery, so no OSS
// fields beside it, and a buyer abroad.
std::optional<LineTax> BuyerVatIdTax(QStringView rate, QStringView country, QStringView scheme,
                                     QStringView buyerVatId, QStringView origin) {
    if (rate != u"0" || !country.isEmpty() || !scheme.isEmpty() || !origin.isEmpty() ||
        buyerVatId.startsWith(u"DE") || !IsValidUstIdNr(buyerVatId))
        return std::nullopt;
    LineTax tax;
    tax.buyerVatId = buyerVatId.toString();
    return tax;
}

} // namespace

std::optional<QList<QStringList>> SplitBookingText(const QString& text) {
    QList<QStringList> lines;
    BookingTextReader reader(text);
    BookingTextReader::Fields fields;
    while (reader.NextLine(fields)) {
        QStringList& line = lines.emplace_back();
        line.reserve(fields.size());
        for (QStringView field : fields)
            line.append(field.toString());
    }
    if (reader.Malformed())
        return std::nullopt;
    return lines;
}

bool IsWellFormedBookingText(QStringView text) {
    BookingTextReader reader(text);
    BookingTextReader::Fields fields;
    qsizetype lines = 0;
    while (reader.NextLine(fields)) {
        // Thirteen fields would be a line that lost one: a ';' too many or
        // too few is an error of the format, not a field.
        if (!IsBookingLineFieldCount(fields.size()))
            return false;
        ++lines;
    }
    return !reader.Malformed() && lines >= 2;
}

std::optional<qint32> ParseAccountNumber(QStringView text) {
    const auto value = ParseInteger(text);
    if (!value || *value <= 0 || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

std::optional<qint64> ParseAmountCents(QStringView text) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 units = 0;
    int integerDigits = 0;
    for (; i < size && text[i] != u','; ++i) {
        if (text[i] == u'.') {
            // A thousands point stands between digits.
            if (integerDigits == 0 || i + 1 >= size || !IsDigit(text[i + 1]))
                return std::nullopt;
            continue;
        }
        if (!IsDigit(text[i]) || ++integerDigits > 15)
            return std::nullopt;
        units = units * 10 + (text[i].unicode() - u'0');
    }
    qint64 cents = 0;
    int fractionDigits = 0;
    if (i < size) {
        ++i; // the comma
        for (; i < size; ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits == 0)
                cents += digit * 10;
            else if (fractionDigits == 1)
                cents += digit;
            else if (digit != 0)
                return std::nullopt; // finer than a cent
            ++fractionDigits;
        }
    }
    if (integerDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    const qint64 value = units * 100 + cents;
    return negative ? -value : value;
}

std::optional<QDate> ParseBookingDate(QStringView text) {
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!IsDigit(text[i]))
            return std::nullopt;
    }
    const QDate date(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.mid(0, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<qint64> ParseInteger(QStringView text) {
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    if (i >= text.size() || text.size() - i > 18)
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (!IsDigit(text[j]))
            return std::nullopt;
    }
    return text.toLongLong();
}

bool IsOtherEuMemberState(QStringView country) {
    static const QStringList members = {
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("CY"),
        QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"), QStringLiteral("ES"),
        QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("GR"), QStringLiteral("HR"),
        QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"), QStringLiteral("LT"),
        QStringLiteral("LU"), QStringLiteral("LV"), QStringLiteral("MT"), QStringLiteral("NL"),
        QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SE"),
        QStringLiteral("SI"), QStringLiteral("SK")};
    return country.size() == 2 && members.contains(country);
}

std::optional<LineTax> ParseLineTax(QStringView rate, QStringView country, QStringView scheme,
                                    QStringView buyerVatId, QStringView origin) {
    if (!buyerVatId.isEmpty())
        return BuyerVatIdTax(rate, country, scheme, buyerVatId, origin);
    if (rate == u"0" && country.isEmpty() && scheme.isEmpty() && origin.isEmpty())
        return LineTax{};
    if (scheme != u"OSS" || !IsOtherEuMemberState(country))
        return std::nullopt;
    if (!origin.isEmpty() && origin != u"DE" &&
        (!IsOtherEuMemberState(origin) || origin == country))
        return std::nullopt;
    // "20", "5,5", "25,5", "8,25": digits, then at most two decimals of which
    // the last is not 0.
    const qsizetype comma = rate.indexOf(u',');
    const QStringView units = comma < 0 ? rate : rate.left(comma);
    const QStringView decimals = comma < 0 ? QStringView() : rate.mid(comma + 1);
    if (units.isEmpty() || units.size() > 2 || (comma >= 0 && decimals.isEmpty()) ||
        decimals.size() > 2 || (!decimals.isEmpty() && decimals.back() == u'0'))
        return std::nullopt;
    qint32 hundredths = 0;
    for (QChar c : units) {
        if (!IsDigit(c))
            return std::nullopt;
        hundredths = hundredths * 10 + (c.unicode() - u'0');
    }
    hundredths *= 100;
    for (qsizetype i = 0; i < decimals.size(); ++i) {
        if (!IsDigit(decimals[i]))
            return std::nullopt;
        hundredths += (decimals[i].unicode() - u'0') * (i == 0 ? 10 : 1);
    }
    if (hundredths <= 0 || hundredths >= 10000)
        return std::nullopt;
    return LineTax{hundredths, country.toString(), origin == u"DE" ? QString() : origin.toString(),
                   QString()};
}

QString FormatRate(qint32 hundredths, QChar mark) {
    QString text = QString::number(hundredths / 100);
    const int rest = hundredths % 100;
    if (rest != 0) {
        text += mark + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return text;
}

QString FormatCents(qint64 cents) {
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? -static_cast<quint64>(cents) : cents;
    QString units = QString::number(magnitude / 100);
    for (qsizetype pos = units.size() - 3; pos > 0; pos -= 3)
        units.insert(pos, u'.');
    const auto rest = static_cast<char16_t>(magnitude % 100);
    QString text;
    text.reserve(units.size() + 4);
    if (negative)
        text += u'-';
    text += units;
    text += u',';
    text += QChar(u'0' + rest / 10);
    text += QChar(u'0' + rest % 10);
    return text;
}

} // namespace fibulon
