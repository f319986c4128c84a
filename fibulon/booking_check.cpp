#include "booking_check.h"

#include "booking_text.h"
#include "booking_text_reader.h"
#include "error_numbers.h"
#include "foreign_amount.h"

#include <algorithm>
#include <array>
#include <optional>

namespace fibulon {
namespace {

// A line's fields; those a shorter line does not have are empty.
using Line = std::array<QStringView, kForeignLineFieldCount>;

Line LineOf(const BookingTextReader::Fields& fields) {
    Line line;
    std::copy(fields.cbegin(), fields.cend(), line.begin());
    return line;
}

bool IsKnownAccount(const Books& books, QStringView text, qint32* number) {
    const auto account = ParseAccountNumber(text);
    if (!account)
        return false;
    *number = *account;
    return books.FindAccount(*number) != nullptr;
}

// The header line: dates, circle, number, money account.
qint16 CheckHeader(const Books& books, const Line& header, CheckedBooking* booking) {
    const auto bookingDate = ParseBookingDate(header[kBookingDateField]);
    const auto entryDate = ParseBookingDate(header[kEntryDateField]);
    if (!bookingDate || !entryDate)
        return kErrorDate;
    // Only the booking date belongs to the year; the entry date is the day the
    // booking was typed, which may well lie in the next year.
    if (bookingDate->year() != books.BookingYear())
        return kErrorYear;
    const QString circle = DocumentCircleKey(header[kCircleField]);
    if (!circle.isEmpty() && !books.HasDocumentCircle(circle))
        return kErrorDocumentCircle;
    const auto number = ParseInteger(header[kNumberField]);
    if (!number || *number < 0)
        return kErrorDocumentNumber;
    booking->documentCircle = header[kCircleField].toString();
    booking->documentNumber = *number;
    booking->bookingDate = *bookingDate;
    booking->entryDate = *entryDate;
    return kOk;
}

// A buyer's VAT id belongs to an intra-EU delivery alone: on any other line
// it would claim an exemption the line does not have.
bool BuyerVatIdFits(const Books& books, const LineTax& tax, bool header, qint32 account) {
    if (tax.buyerVatId.isEmpty())
        return true;
    return !header && books.FindAccount(account)->taxKind == TaxKind::IntraEu;
}

// Fields 9-11 and 13-14: well formed, OSS data only on the split lines of
// an OSS account, and every line of an OSS account with it.
std::optional<LineTax> TaxFieldsFit(const Books& books, const Line& line, bool header,
                                    qint32 account) {
    auto tax = ParseLineTax(line[kTaxRateField], line[kCountryField], line[kSchemeField],
                            line[kBuyerVatIdField], line[kOriginField]);
    if (!tax)
        return std::nullopt;
    const bool ossAccount = !header && books.FindAccount(account)->taxKind == TaxKind::Oss;
    if (tax->IsOss() != ossAccount)
        return std::nullopt;
    if (!BuyerVatIdFits(books, *tax, header, account))
        return std::nullopt;
    return tax;
}

// Fields 15-17: none on the header; on a split line none, or an original
// amount whose conversion at the line's rate is the line's amount to the cent.
std::optional<LineForeign> ForeignFieldsFit(const Books& books, const Line& line, bool header,
                                            qint64 cents) {
    auto foreign = ParseLineForeign(line[kOriginalAmountField], line[kOriginalCurrencyField],
                                    line[kRateField], books.Currency());
    if (!foreign || (header && foreign->IsSet()))
        return std::nullopt;
    if (foreign->IsSet() && ConvertedCents(*foreign) != cents)
        return std::nullopt;
    return foreign;
}

} // namespace

QString DocumentCircleKey(QStringView name) {
    return name.trimmed().toString();
}

BookingCheck CheckBookingText(const Books& books, const QString& text) {
    BookingCheck check;
    if (!IsWellFormedBookingText(text)) {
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
    // A payout of a thousand sales has as many lines: room for all at once.
    booking.lines.reserve(text.count(u'\n') + 1);
    // The header's fields are still in fields: it is the first line checked.
    for (bool first = true; first || reader.NextLine(fields); first = false) {
        const Line line = LineOf(fields);
        if (line[kCurrencyField] != books.Currency()) {
            check.errorNumber = kErrorCurrency;
            return check;
        }
        const auto cents = ParseAmountCents(line[kAmountField]);
        if (!cents) {
            check.errorNumber = kErrorAmount;
            return check;
        }
        CheckedLine checked;
        checked.amountCents = *cents;
        checked.text = line[kTextField].toString();
        if (!IsKnownAccount(books, line[first ? kMoneyAccountField : kAccountField],
                            &checked.account)) {
            check.errorNumber = kErrorAccount;
            return check;
        }
        const auto tax = TaxFieldsFit(books, line, first, checked.account);
        if (!tax) {
            check.errorNumber = kErrorTax;
            return check;
        }
        checked.tax = *tax;
        const auto foreign = ForeignFieldsFit(books, line, first, *cents);
        if (!foreign) {
            check.errorNumber = kErrorTax;
            return check;
        }
        checked.foreign = *foreign;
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
    check.booking = std::move(booking);
    return check;
}

} // namespace fibulon
