#include "batch_booking.h"

#include "booking_text.h"

#include <limits>

namespace fibulon {
namespace {

// Field positions as the booking text counts them, from 0.
enum Field { kBookingDate = 0, kEntryDate = 1, kCircle = 2, kNumber = 3, kText = 4,
             kAmount = 5, kMoneyAccount = 6, kAccount = 7, kFieldCount = 12 };

std::optional<qint32> ReadAccount(const QString& text) {
    const auto value = ParseInteger(text);
    if (!value || *value <= 0 || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

} // namespace

std::optional<BatchBooking> ReadBatchBooking(qint64 id, const QString& text) {
    const auto lines = SplitBookingText(text);
    if (!lines || lines->size() < 2)
        return std::nullopt;
    for (const QStringList& line : *lines) {
        if (line.size() != kFieldCount)
            return std::nullopt;
    }
    const QStringList& header = lines->constFirst();
    BatchBooking booking;
    booking.id = id;
    const auto bookingDate = ParseBookingDate(header.at(kBookingDate));
    const auto entryDate = ParseBookingDate(header.at(kEntryDate));
    const auto number = ParseInteger(header.at(kNumber));
    const auto payout = ParseAmountCents(header.at(kAmount));
    const auto money = ReadAccount(header.at(kMoneyAccount));
    if (!bookingDate || !entryDate || !number || !payout || !money)
        return std::nullopt;
    booking.bookingDate = *bookingDate;
    booking.entryDate = *entryDate;
    booking.documentCircle = header.at(kCircle).trimmed();
    booking.documentNumber = *number;
    booking.mainText = header.at(kText);
    booking.moneyAccount = *money;
    booking.payoutCents = *payout;
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QStringList& line = lines->at(i);
        const auto amount = ParseAmountCents(line.at(kAmount));
        const auto account = ReadAccount(line.at(kAccount));
        if (!amount || !account)
            return std::nullopt;
        booking.lines.append({*account, *amount, line.at(kText)});
    }
    return booking;
}

} // namespace fibulon
