#pragma once

#include "batch_booking.h"
#include "books.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace fibulon {

// A DATEV-Format file of the batch: format category 21 "Buchungsstapel",
// version 700, format version 13. Windows-1252, CRLF, ';' between fields,
// texts in '"' with inner quotes doubled and without line breaks; a character
// that Windows-1252 lacks becomes '?'.
//
// Line 1 is the header, line 2 the 125 column names, then one row per split
// or fee line of each booking whose booking date lies in [from, to]: the
// line's amount without sign, "S" when the money account (Konto) is debited
// (the line is revenue), "H" when it is credited (the fee line); a line of
// 0,00 has no row. DATEV wants one file per booking year, so from and to lie
// in one year.
class DatevExport {
public:
    DatevExport(const DatevSettings& settings, int accountLength, QDate from, QDate to,
                QDateTime created);

    // The file's bytes; rowCount: how many booking rows it holds.
    QByteArray Build(const QList<BatchBooking>& bookings, int* rowCount) const;

    // The longest account number (in digits) of the books and the bookings,
    // at least 4.
    static int AccountLength(const QList<Account>& accounts, const QList<BatchBooking>& bookings);
    // The 125 column names of format version 13, as DATEV writes them.
    static const QStringList& ColumnNames();
    // Text as Windows-1252: a character that it lacks becomes '?'.
    static QByteArray ToWindows1252(const QString& text);

private:
    QString HeaderLine() const;
    QString Row(const BatchBooking& booking, const BatchLine& line) const;

    DatevSettings m_settings;
    int m_accountLength;
    QDate m_from;
    QDate m_to;
    QDateTime m_created;
};

} // namespace fibulon
