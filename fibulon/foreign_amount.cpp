#include "foreign_amount.h"

#include "booking_text.h"

#include <cstdlib>
#include <limits>

namespace fibulon {

QString LineForeign::RateText() const {
    QString digits = QString::number(rateDigits).rightJustified(rateDecimals + 1, u'0');
    if (rateDecimals > 0)
        digits.insert(digits.size() - rateDecimals, u',');
    return digits;
}

QString LineForeign::RateTextWithPoint() const {
    return RateText().replace(u',', u'.');
}

bool IsBookingLineFieldCount(qsizetype fields) {
    return fields == kBookingFieldCount || fields == kLongestBookingLine ||
           fields == kForeignLineFieldCount;
}

namespace {

// "0,8500", "4,2783", "11": digits, optionally a comma and one to six more.
std::optional<LineForeign> ParseRate(QStringView rate, LineForeign foreign) {
    const qsizetype comma = rate.indexOf(u',');
    const QStringView units = comma < 0 ? rate : rate.first(comma);
    const QStringView decimals = comma < 0 ? QStringView() : rate.sliced(comma + 1);
    if (units.isEmpty() || units.size() > 6 || decimals.size() > 6 ||
        (comma >= 0 && decimals.isEmpty()))
        return std::nullopt;
    for (const QStringView part : {units, decimals})
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            foreign.rateDigits = foreign.rateDigits * 10 + (c.unicode() - u'0');
        }
    foreign.rateDecimals = static_cast<int>(decimals.size());
    if (foreign.rateDigits == 0)
        return std::nullopt;
    return foreign;
}

bool IsCurrencyCode(QStringView text) {
    if (text.size() != 3)
        return false;
    for (const QChar c : text)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

} // namespace

std::optional<LineForeign> ParseLineForeign(QStringView amount, QStringView currency,
                                            QStringView rate, QStringView bookCurrency) {
    if (amount.isEmpty() && currency.isEmpty() && rate.isEmpty())
        return LineForeign{};
    const std::optional<qint64> cents = ParseAmountCents(amount);
    if (!cents || !IsCurrencyCode(currency) || currency == bookCurrency)
        return std::nullopt;
    LineForeign foreign;
    foreign.originalCents = *cents;
    foreign.currency = currency.toString();
    return ParseRate(rate, foreign);
}

std::optional<qint64> ConvertedCents(const LineForeign& foreign) {
    if (!foreign.IsSet() || foreign.rateDigits <= 0)
        return std::nullopt;
    __int128 scaled = std::llabs(foreign.originalCents);
    for (int i = 0; i < foreign.rateDecimals; ++i)
        scaled *= 10;
    __int128 cents = scaled / foreign.rateDigits;
    if (2 * (scaled % foreign.rateDigits) >= foreign.rateDigits)
        ++cents;
    if (cents > std::numeric_limits<qint64>::max() / 2)
        return std::nullopt;
    const auto result = static_cast<qint64>(cents);
    return foreign.originalCents < 0 ? -result : result;
}

} // namespace fibulon
