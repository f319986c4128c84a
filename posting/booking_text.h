#pragma once

#include "money/ldstring.h"
#include "sales/verkauf_data.h"
#include "sales/verkaufs_zeilen.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Everything the header and fee lines of a split booking carry.
struct BookingHeader {
    QDate buchungsdatum; // booking date chosen by the user
    QDate heute;         // the day the booking is made
    QString belegkreis;  // document circle, empty when none is chosen
    std::int32_t belegnummer = 0;
    QString hauptbuchungstext;   // main booking text
    QString ueberwiesen;         // payout exactly as the field shows it
    std::int32_t geldkonto = 0;  // money account
    CLDString summeGebuehren;    // sum of all Amazon fees (positive)
    std::int32_t gegenkonto = 0; // fee counter account
};

// Fields 9-11 of a split line for a sale under the EU One-Stop-Shop: the
// destination country's rate and the country, scheme "OSS". A line without
// them writes the defaults 0;"";"" as every line of a typed list does.
struct COssAngaben {
    int m_nSatz = 0;   // hundredths of a percent: 2000 = 20 %, 550 = 5,5 %
    QString m_strLand; // ISO 3166-1 alpha-2, Greece "GR"; empty: not an OSS line

    bool IstGesetzt() const { return !m_strLand.isEmpty(); }
    bool operator==(const COssAngaben&) const = default;
};

// Builds the text of one split booking: a header line booking the payout on
// the money account, one line per group of adjacent product sales with the
// same account and sale number, and one line with all of Amazon's fees.
// Lines are separated by '\n'; each has twelve ';'-separated fields.
class CBookingText {
public:
    // Group number (from 1) of every sale, in array order.
    static std::vector<int> GroupNumbers(const CVerkaufsZeilen& sales);
    // The same, where a change of the OSS fields also starts a new group
    // (two items of one order at different rates are two lines); oss is
    // empty or has one entry per sale.
    static std::vector<int> GroupNumbers(const CVerkaufsZeilen& sales,
                                         const std::vector<COssAngaben>& oss);

    static QString Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                         const CLDString& vatPercent);
    // The OSS fields of each sale from its VAT treatment; empty when no sale
    // is an OSS sale, so that a list without one (a typed list always) is
    // built exactly as without them.
    static std::vector<COssAngaben> OssAngaben(const CVerkaufsZeilen& sales);
    // With the OSS fields of each sale (empty, or one per sale); a group's
    // line carries those of its last sale. Without any it is the text above,
    // byte for byte.
    static QString Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                         const CLDString& vatPercent, const std::vector<COssAngaben>& oss);

    // A text field between double quotes. An embedded '"' is doubled, so that
    // neither it nor a ';' can shift the fields the host reads; a pasted line
    // break becomes a blank, so it can never end a line of the record.
    static QString Quoted(const QString& text);
    // The same, added to the end of out.
    static void AppendQuoted(QString& out, const QString& text);
};
