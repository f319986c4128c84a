#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace fibulon {

// Splits a booking text into lines of fields. Lines end at a line feed (a
// line feed at the very end ends the last line and starts no new one); fields
// end at ';'. A field that starts with '"' runs to its closing '"' and may
// hold ';' and line feeds; "" inside it stands for one '"'; after the closing
// quote the field must end. Nothing when the text breaks these rules or is
// empty.
std::optional<QList<QStringList>> SplitBookingText(const QString& text);

// The fields of a line of a booking text, counted from 0. The header line
// carries the dates, circle, number, main text, payout and money account;
// the other lines text, amount and account.
enum BookingField {
    kBookingDateField = 0,
    kEntryDateField = 1,
    kCircleField = 2,
    kNumberField = 3,
    kTextField = 4,
    kAmountField = 5,
    kMoneyAccountField = 6,
    kAccountField = 7,
    kCurrencyField = 11,
    kBookingFieldCount = 12,
};

// Whether every line has its twelve fields and a line follows the header.
bool IsWellFormedBookingText(QStringView text);

// An account number: a plain decimal integer above 0 that fits 32 bits.
std::optional<qint32> ParseAccountNumber(QStringView text);

// An amount in German text form ("1.234,50", "-10,59", "27,9", ",5") in
// cents, exactly: points between digits are thousands points, at most two
// decimals that are not zero. Nothing for any other text.
std::optional<qint64> ParseAmountCents(QStringView text);

// A date written dd.mm.yyyy that exists in the calendar.
std::optional<QDate> ParseBookingDate(QStringView text);

// A plain decimal integer ("%d"): optional minus sign, digits, nothing else.
std::optional<qint64> ParseInteger(QStringView text);

// Cents as German text with thousands points ("1.234,50").
QString FormatCents(qint64 cents);

} // namespace fibulon
