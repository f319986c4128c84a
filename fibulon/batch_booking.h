#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "booking_check.h"
#include "booking_text.h"
#include "foreign_amount.h"

#include <optional>

namespace fibulon {

// One split or fee line of a stored booking.
struct BatchLine {
    qint32 account = 0;
    qint64 amountCents = 0; // as posted, in euros: revenue positive, fees negative
    QString text;
    LineTax tax;              // an OSS line's rate and country
    LineForeign foreign = {}; // fields 15-17 of a line converted from another currency
};

// A booking of the batch, read back from the text it was stored with. The
// journal and the DATEV export both start from this, so that they show the
// booking exactly as fibulon took it, whatever the books say today.
struct BatchBooking {
    qint64 id = 0;
    QDate bookingDate;      // header field 1: the date the user chose
    QDate entryDate;        // header field 2: the day it was entered
    QString documentCircle; // blank-trimmed; empty when none
    qint64 documentNumber = 0;
    QString mainText;
    qint32 moneyAccount = 0;
    qint64 payoutCents = 0;
    QString currency;       // field 12 of the header
    QList<BatchLine> lines; // split lines and the fee line, in order
};

// The booking of a stored text; nothing when the text is not one that
// fibulon would have taken (a database changed by hand).
std::optional<BatchBooking> ReadBatchBooking(qint64 id, const QString& text);
// The booking of a text that CheckBookingText passed, without reading the
// text again: the same booking ReadBatchBooking makes of it. currency: the
// books' (the check made sure every line has it).
BatchBooking BatchBookingOf(qint64 id, const CheckedBooking& checked, const QString& currency);
// The header line alone, without lines: for the export, which reads the
// lines from the line table.
std::optional<BatchBooking> ReadBatchHeader(qint64 id, QStringView headerLine);

} // namespace fibulon
