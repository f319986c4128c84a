#include "booking_check.h"

#include "booking_text.h"
#include "error_numbers.h"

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

const QString& FieldOf(const QStringList& line, Field field) {
    return line.at(field - 1);
}

bool IsKnownAccount(const Books& books, const QString& text, qint32* number) {
    const auto value = ParseInteger(text);
    if (!value || *value <= 0 || *value > std::numeric_limits<qint32>::max())
        return false;
    *number = static_cast<qint32>(*value);
    return books.FindAccount(*number) != nullptr;
}

// The header line: dates, circle, number, money account.
qint16 CheckHeader(const Books& books, const QStringList& header, CheckedBooking* booking) {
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
    booking->documentCircle = FieldOf(header, kCircle);
    booking->documentNumber = *number;
    return kOk;
}

} // namespace

QString DocumentCircleKey(const QString& name) {
    return name.trimmed();
}

BookingCheck CheckBookingText(const Books& books, const QString& text) {
    BookingCheck check;
    const auto lines = SplitBookingText(text);
    if (!lines || lines->size() < 2) {
        check.errorNumber = kErrorFormat;
        return check;
    }
    for (const QStringList& line : *lines) {
        if (line.size() != kFieldCount) {
            check.errorNumber = kErrorFormat;
            return check;
        }
    }
    CheckedBooking booking;
    if (const qint16 error = CheckHeader(books, lines->constFirst(), &booking)) {
        check.errorNumber = error;
        return check;
    }
    qint64 otherLinesCents = 0;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QStringList& line = lines->at(i);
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
        checked.text = FieldOf(line, kText);
        if (!IsKnownAccount(books, FieldOf(line, i == 0 ? kMoneyAccount : kAccount),
                            &checked.account)) {
            check.errorNumber = kErrorAccount;
            return check;
        }
        if (i > 0 && __builtin_add_overflow(otherLinesCents, *cents, &otherLinesCents)) {
            check.errorNumber = kErrorAmount;
            return check;
        }
        booking.lines.append(checked);
    }
    if (booking.lines.constFirst().amountCents != otherLinesCents) {
        check.errorNumber = kErrorUnbalanced;
        return check;
    }
    check.booking = booking;
    return check;
}

} // namespace fibulon
