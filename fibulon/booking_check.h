#pragma once

#include "booking_text.h"
#include "books.h"
#include "foreign_amount.h"

#include <QDate>

#include <QList>
#include <QString>

namespace fibulon {

// One line of a booking as the batch keeps it.
struct CheckedLine {
    qint32 account = 0;
    qint64 amountCents = 0;
    QString text;
    LineTax tax;              // an OSS line's rate and country
    LineForeign foreign = {}; // fields 15-17 of a line converted from another currency
};

// A booking text that passed every check, in the form the batch stores.
struct CheckedBooking {
    QString documentCircle; // field 3 of the header as written
    qint64 documentNumber = 0;
    QDate bookingDate;        // header field 1
    QDate entryDate;          // header field 2
    QList<CheckedLine> lines; // header first: money account, payout, main text
};

struct BookingCheck {
    qint16 errorNumber = 0; // 0 when the booking may be stored
    CheckedBooking booking;
};

// The blank-trimmed name a document circle is known by; the blank entry of a
// list of circles (" ") means "no circle", the empty name.
QString DocumentCircleKey(QStringView name);

// Checks a booking text as the books demand: twelve fields per line, a header
// and at least one further line, valid header dates with the booking date in
// the booking year, a known document circle or none, a document number,
// known accounts (header: field 7, other lines: field 8), the books'
// currency, German amounts that balance (header amount = sum of the others),
// tax fields 9-11 that fit the account (OSS data exactly on OSS accounts).
BookingCheck CheckBookingText(const Books& books, const QString& text);

} // namespace fibulon
