#include "booking_check.h"

#include "booking_text.h"
#include "booking_text_reader.h"
#include "error_numbers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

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

// Every line with its twelve fields, or nothing when the text breaks the
// format. The views point into text and into the reader.
std::optional<std::vector<Line>> ReadLines(BookingTextReader& reader) {
    std::vector<Line> lines;
    BookingTextReader::Fields fields;
    while (reader.NextLine(fields)) {
        if (fields.size() != kFieldCount)
            return std::nullopt;
        Line& line = lines.emplace_back();
        std::copy(fields.cbegin(), fields.cend(), line.begin());
    }
    if (reader.Malformed() || lines.size() < 2)
        return std::nullopt;
    return lines;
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
    BookingTextReader reader(text);
    const auto lines = ReadLines(reader);
    if (!lines) {
        check.errorNumber = kErrorFormat;
        return check;
    }
    CheckedBooking booking;
    if (const qint16 error = CheckHeader(books, lines->front(), &booking)) {
        check.errorNumber = error;
        return check;
    }
    qint64 otherLinesCents = 0;
    booking.lines.reserve(static_cast<qsizetype>(lines->size()));
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const Line& line = (*lines)[i];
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
        if (!IsKnownAccount(books, FieldOf(line, i == 0 ? kMoneyAccount : kAccount),
                            &checked.account)) {
            check.errorNumber = kErrorAccount;
            return check;
        }
        if (i > 0 && __builtin_add_overflow(otherLinesCents, *cents, &otherLinesCents)) {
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
