#include "batch_booking.h"

#include "booking_text.h"
#include "booking_text_reader.h"

#include <algorithm>

namespace fibulon {

namespace {

// The header's fields into booking; false when one does not read.
bool ReadHeader(const BookingTextReader::Fields& header, BatchBooking& booking) {
    const auto bookingDate = ParseBookingDate(header[kBookingDateField]);
    const auto entryDate = ParseBookingDate(header[kEntryDateField]);
    const auto number = ParseInteger(header[kNumberField]);
    const auto payout = ParseAmountCents(header[kAmountField]);
    const auto money = ParseAccountNumber(header[kMoneyAccountField]);
    if (!bookingDate || !entryDate || !number || !payout || !money)
        return false;
    booking.bookingDate = *bookingDate;
    booking.entryDate = *entryDate;
    booking.documentCircle = header[kCircleField].trimmed().toString();
    booking.documentNumber = *number;
    booking.mainText = header[kTextField].toString();
    booking.moneyAccount = *money;
    booking.payoutCents = *payout;
    booking.currency = header[kCurrencyField].toString();
    return true;
}

// Fields 15-17 as stored; the book's currency is not known here, and the
// text was checked when it was stored.
LineForeign StoredForeign(const BookingTextReader::Fields& line) {
    return ParseLineForeign(line.value(kOriginalAmountField), line.value(kOriginalCurrencyField),
                            line.value(kRateField), line.value(kCurrencyField))
        .value_or(LineForeign{});
}

} // namespace

std::optional<BatchBooking> ReadBatchBooking(qint64 id, const QString& text) {
    if (!IsWellFormedBookingText(text))
        return std::nullopt;
    BookingTextReader reader(text);
    BookingTextReader::Fields header;
    reader.NextLine(header);
    BatchBooking booking;
    booking.id = id;
    if (!ReadHeader(header, booking))
        return std::nullopt;
    BookingTextReader::Fields line;
    while (reader.NextLine(line)) {
        const auto amount = ParseAmountCents(line[kAmountField]);
        const auto account = ParseAccountNumber(line[kAccountField]);
        if (!amount || !account)
            return std::nullopt;
        // Texts stored before the tax fields were checked read as lines without tax.
        const auto tax = ParseLineTax(line[kTaxRateField], line[kCountryField], line[kSchemeField],
                                      line.value(kBuyerVatIdField), line.value(kOriginField));
        booking.lines.append({*account, *amount, line[kTextField].toString(),
                              tax.value_or(LineTax{}), StoredForeign(line)});
    }
    return booking;
}

BatchBooking BatchBookingOf(qint64 id, const CheckedBooking& checked, const QString& currency) {
    const CheckedLine& header = checked.lines.constFirst();
    BatchBooking booking;
    booking.id = id;
    booking.bookingDate = checked.bookingDate;
    booking.entryDate = checked.entryDate;
    booking.documentCircle = DocumentCircleKey(checked.documentCircle);
    booking.documentNumber = checked.documentNumber;
    booking.mainText = header.text;
    booking.moneyAccount = header.account;
    booking.payoutCents = header.amountCents;
    booking.currency = currency;
    booking.lines.reserve(checked.lines.size() - 1);
    for (qsizetype i = 1; i < checked.lines.size(); ++i) {
        const CheckedLine& line = checked.lines.at(i);
        booking.lines.append({line.account, line.amountCents, line.text, line.tax, line.foreign});
    }
    return booking;
}

std::optional<BatchBooking> ReadBatchHeader(qint64 id, QStringView headerLine) {
    BookingTextReader reader(headerLine);
    BookingTextReader::Fields header;
    BatchBooking booking;
    booking.id = id;
    if (!reader.NextLine(header) || !IsBookingLineFieldCount(header.size()) ||
        !ReadHeader(header, booking))
        return std::nullopt;
    return booking;
}

} // namespace fibulon
