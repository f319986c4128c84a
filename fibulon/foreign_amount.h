#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace fibulon {

// Fields 15 to 17 of a line converted from another currency (counted from 0:
// 14 to 16), after fields 13 and 14, which may then be empty: the amount as
// the foreign settlement wrote it ("-100,00"), its ISO currency ("GBP") and
// the rate used, one unit of the book's currency in that currency, with a
// decimal comma ("0,8500"). Field 12 stays the book's currency: the line's
// own amount is what is booked.
enum ForeignField {
    kOriginalAmountField = 14,
    kOriginalCurrencyField = 15,
    kRateField = 16,
    kForeignLineFieldCount = 17,
};

struct LineForeign {
    qint64 originalCents = 0;
    QString currency;      // empty on a line in the book's currency
    qint64 rateDigits = 0; // the rate times 10^rateDecimals
    int rateDecimals = 0;
    bool IsSet() const { return !currency.isEmpty(); }
    // The rate as the line wrote it: "0,8500".
    QString RateText() const;
    // The rate with a decimal point, as hledger, ledger and DATEV read it.
    QString RateTextWithPoint() const;
};

// Whether a line may have this many fields: twelve, fourteen, or seventeen
// with a foreign amount.
bool IsBookingLineFieldCount(qsizetype fields);

// The three fields all empty (a line in the book's currency), or an amount
// like a line's amount, an ISO code of three capitals other than the book's
// currency, and a rate above 0 with at most six decimals. Nothing for
// anything else.
std::optional<LineForeign> ParseLineForeign(QStringView amount, QStringView currency,
                                            QStringView rate, QStringView bookCurrency);

// The booked amount the original and its rate give: original / rate in
// cents, rounded half away from zero; nothing when it does not fit.
std::optional<qint64> ConvertedCents(const LineForeign& foreign);

} // namespace fibulon
