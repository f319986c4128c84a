#pragma once

#include "money/ldstring.h"
#include "sales/verkauf_data.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Everything the header and fee lines of a split booking carry.
struct BookingHeader {
    QDate buchungsdatum;        // booking date chosen by the user
    QDate heute;                // the day the booking is made
    QString belegkreis;         // document circle, empty when none is chosen
    std::int32_t belegnummer = 0;
    QString hauptbuchungstext;  // main booking text
    QString ueberwiesen;        // payout exactly as the field shows it
    std::int32_t geldkonto = 0; // money account
    CLDString summeGebuehren;   // sum of all Amazon fees (positive)
    std::int32_t gegenkonto = 0; // fee counter account
};

// Builds the text of one split booking: a header line booking the payout on
// the money account, one line per group of adjacent product sales with the
// same account and sale number, and one line with all of Amazon's fees.
// Lines are separated by '\n'; each has twelve ';'-separated fields.
class CBookingText {
public:
    // Group number (from 1) of every sale, in array order.
    static std::vector<int> GroupNumbers(const QList<CVerkaufData>& sales);

    static QString Build(const BookingHeader& header, const QList<CVerkaufData>& sales,
                         const CLDString& vatPercent);

    // A text field between double quotes. An embedded '"' is doubled, so that
    // neither it nor a ';' can shift the fields the host reads; a pasted line
    // break becomes a blank, so it can never end a line of the record.
    static QString Quoted(const QString& text);
    // The same, added to the end of out.
    static void AppendQuoted(QString& out, const QString& text);
};
