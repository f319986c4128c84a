#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace fibulon {

// Splits a booking text into lines of fields. Lines end at a line feed (a
// line feed at the very end ends the last line and starts no new one); fields
// end at ';'. A field that starts with '"' runs to its closing '"' and may
// hold ';' and line feeds; "" inside it stands for one '"'; after the closing
// quote the field must end. Nothing when the text breaks these rules or is
// empty.
std::optional<QList<QStringList>> SplitBookingText(const QString& text);

// The fields of a line of a booking text, counted from 0. The header line
// carries the dates, circle, number, main text, payout and money account;
// the other lines text, amount and account. A line has twelve fields, or
// fourteen when it names an intra-EU business buyer's VAT id (field 13, with
// its country prefix: "…;\"EUR\";\"FR12345678901\";\"\"") or where an OSS
// sale's goods left from (field 14, "…;\"OSS\";\"EUR\";\"\";\"PL\"");
// without it the goods left from Germany.
enum BookingField {
    kBookingDateField = 0,
    kEntryDateField = 1,
    kCircleField = 2,
    kNumberField = 3,
    kTextField = 4,
    kAmountField = 5,
    kMoneyAccountField = 6,
    kAccountField = 7,
    kTaxRateField = 8,
    kCountryField = 9,
    kSchemeField = 10,
    kCurrencyField = 11,
    kBuyerVatIdField = 12,
    kOriginField = 13,
    kBookingFieldCount = 12,
    kLongestBookingLine = 14,
    // Fields 15-17 (a line converted from another currency): foreign_amount.h.
};

// Whether every line has its twelve, fourteen or (converted from a foreign
// currency: original amount, currency, rate) seventeen fields and a line
// follows the header.
bool IsWellFormedBookingText(QStringView text);

// An account number: a plain decimal integer above 0 that fits 32 bits.
std::optional<qint32> ParseAccountNumber(QStringView text);

// An amount in German text form ("1.234,50", "-10,59", "27,9", ",5") in
// cents, exactly: points between digits are thousands points, at most two
// decimals that are not zero. Nothing for any other text.
std::optional<qint64> ParseAmountCents(QStringView text);

// A date written dd.mm.yyyy that exists in the calendar.
std::optional<QDate> ParseBookingDate(QStringView text);

// A plain decimal integer ("%d"): optional minus sign, digits, nothing else.
std::optional<qint64> ParseInteger(QStringView text);

// The tax fields 9 to 11, 13 and 14 of a line: an OSS line's rate,
// destination and origin country, an intra-EU business sale's buyer VAT id,
// or nothing (rate 0, no country) on every other line.
struct LineTax {
    qint32 rateHundredths = 0; // 20 % = 2000; 0 when the line is no OSS line
    QString country;           // ISO 3166-1 alpha-2, "GR" for Greece
    QString origin;            // the same for the goods' departure; empty: Germany
    QString buyerVatId;        // "FR12345678901"; empty but on an intra-EU business sale
    bool IsOss() const { return rateHundredths != 0; }
};

// Fields 9 to 11 either all default (0, "", "") or an OSS line: a rate in
// percent with at most two decimals and no trailing zero after the comma,
// above 0 and below 100; an EU member state other than DE; "OSS". Field 13
// empty, or on a line that is no OSS line a valid VAT id of another member
// state (IsValidUstIdNr, not "DE"); field 14 empty, or on an OSS line an EU
// member state (DE included) other than the destination: goods that stay in
// their country make no distance sale. Nothing for anything else.
std::optional<LineTax> ParseLineTax(QStringView rate, QStringView country, QStringView scheme,
                                    QStringView buyerVatId = {}, QStringView origin = {});

// Whether the code is an EU member state other than Germany ("GR" for Greece).
bool IsOtherEuMemberState(QStringView country);

// A rate in hundredths of a percent as written in a booking line: "20",
// "5,5", "8,25" (mark: the decimal mark).
QString FormatRate(qint32 hundredths, QChar mark = u',');

// Cents as German text with thousands points ("1.234,50").
QString FormatCents(qint64 cents);

} // namespace fibulon
