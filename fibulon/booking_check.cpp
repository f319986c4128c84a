#include "booking_check.h"

#include "booking_text.h"
#include "booking_text_reader.h"
#include "error_numbers.h"

#include <algorithm>
#include <array>
#include <limits>

namespace fibulon {
namespace {

constexpr int kFieldCount = 12;

// Field numbers as the format counts them, from 1.
enum Field {
    kBookingDate = 1,
    kEntryDate = 2,
    kCircle = 3,
    kNumber = 4,
    kText = 5,
    kAmount = 6,
    kMoneyAccount = 7,
    kAccount = 8,
    kCurrency = 12,
};

using Line = std::array<QStringView, kFieldCount>;

QStringView FieldOf(const Line& line, Field field) {
    return line[field - 1];
}

// Whether every line has its twelve fields and there is a line after the
// header: read once through before anything else is checked, without keeping
// the lines.
bool IsWellFormed(QStringView text) {
    BookingTextReader reader(text);
    BookingTextReader::Fields fields;
    qsizetype lines = 0;
    while (reader.NextLine(fields)) {
        if (fields.size() != kFieldCount)
            return false;
        ++lines;
    }
    return !reader.Malformed() && lines >= 2;
}

Line LineOf(const BookingTextReader::Fields& fields) {
    Line line;
    std::copy(fields.cbegin(), fields.cend(), line.begin());
    return line;
}

bool IsKnownAccount(const Books& books, QStringView text, qint32* number) {
    const auto value = ParseInteger(text);
    if (!value || *value <= 0 || *value > std::numeric_limits<qint32>::max())
        return false;
    *number = static_cast<qint32>(*value);
    return books.FindAccount(*number) != nullptr;
}

// The header line: dates, circle, number, money account.
qint16 CheckHeader(const Books& books, const Line& header, CheckedBooking* booking) {
    const auto bookingDate = ParseBookingDate(FieldOf(header, kBookingDate));
    if (!bookingDate || !ParseBookingDate(FieldOf(header, kEntryDate)))
        return kErrorDate;
    // Only the booking date belongs to the year; the entry date is the day the
    // booking was typed, which may well lie in the next year.
    if (bookingDate->year() != books.BookingYear())
        return kErrorYear;
    const QString circle = DocumentCircleKey(FieldOf(header, kCircle));
    if (!circle.isEmpty() && !books.HasDocumentCircle(circle))
        return kErrorDocumentCircle;
    const auto number = ParseInteger(FieldOf(header, kNumber));
    if (!number || *number < 0)
        return kErrorDocumentNumber;
    booking->documentCircle = FieldOf(header, kCircle).toString();
    booking->documentNumber = *number;
    return kOk;
}

} // namespace

QString DocumentCircleKey(QStringView name) {
    return name.trimmed().toString();
}

BookingCheck CheckBookingText(const Books& books, const QString& text) {
    BookingCheck check;
    if (!IsWellFormed(text)) {
        check.errorNumber = kErrorFormat;
        return check;
    }
    BookingTextReader reader(text);
    BookingTextReader::Fields fields;
    reader.NextLine(fields);
    const Line header = LineOf(fields);
    CheckedBooking booking;
    if (const qint16 error = CheckHeader(books, header, &booking)) {
        check.errorNumber = error;
        return check;
    }
    qint64 otherLinesCents = 0;
    // The header's fields are still in fields: it is the first line checked.
    for (bool first = true; first || reader.NextLine(fields); first = false) {
        const Line line = LineOf(fields);
        if (FieldOf(line, kCurrency) != books.Currency()) {
            check.errorNumber = kErrorCurrency;
            return check;
        }
        const auto cents = ParseAmountCents(FieldOf(line, kAmount));
        if (!cents) {
            check.errorNumber = kErrorAmount;
            return check;
        }
        CheckedLine checked;
        checked.amountCents = *cents;
        checked.text = FieldOf(line, kText).toString();
        if (!IsKnownAccount(books, FieldOf(line, first ? kMoneyAccount : kAccount),
                            &checked.account)) {
            check.errorNumber = kErrorAccount;
            return check;
        }
        if (!first && __builtin_add_overflow(otherLinesCents, *cents, &otherLinesCents)) {
            check.errorNumber = kErrorAmount;
            return check;
        }
        booking.lines.append(std::move(checked));
    }
    if (booking.lines.constFirst().amountCents != otherLinesCents) {
        check.errorNumber = kErrorUnbalanced;
        return check;
    }
    check.booking = booking;
    return check;
}

} // namespace fibulon
