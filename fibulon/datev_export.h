#pragma once

#include "batch_booking.h"
#include "books.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>

class QIODevice;

namespace fibulon {

class BookingStore;

// A DATEV-Format file of the batch: format category 21 "Buchungsstapel",
// version 700, format version 13. Windows-1252, CRLF, ';' between fields,
// texts in '"' with inner quotes doubled and without line breaks; texts are
// brought to NFC first, and a character that Windows-1252 lacks becomes '?'.
//
// Line 1 is the header, line 2 the 125 column names, then one row per split
// or fee line of each booking whose booking date lies in [from, to]: the
// line's gross amount without sign, "S" when the money account (Konto) is
// debited (the line is revenue), "H" when it is credited (the fee line); a
// line of 0,00 has no row. DATEV splits the gross of an account with
// automatic function itself; a line on an account without one that carries
// tax gets its BU-Schlüssel (an OSS line the books' OSS key). OSS lines
// carry their destination country ("EU-Land u. UStID (Bestimmung)", Greece
// as EL), rate ("EU-Steuersatz (Bestimmung)") and the country the goods
// left from ("EU-Land u. UStID (Ursprung)", DE unless the line names
// another); an intra-EU business sale its buyer's VAT id ("EU-Land u. UStID
// (Bestimmung)"). A line converted from another currency (fields 15-17)
// goes as DATEV's format describes a Umsatz in a foreign currency: Umsatz
// the original amount, "WKZ Umsatz" its currency, "Kurs" the line's rate
// (units of that currency per euro), "Basis-Umsatz" the booked euros and
// "WKZ Basis-Umsatz" the book's currency; a line in the book's currency
// leaves the last three empty. DATEV
// wants one file per booking year, so from and to lie in one year.
class DatevExport {
public:
    struct Result {
        int rows = 0;         // booking rows written
        int changedTexts = 0; // texts cut, or with characters replaced
    };

    // books may be null: then no BU-Schlüssel is written.
    DatevExport(const DatevSettings& settings, QString currency, QDate from, QDate to,
                QDateTime created, const Books* books);

    // The file's bytes; nothing with a German message when a line does not
    // fit the format (an account longer than the Sachkontenlänge + 1, an
    // amount or original of more than 10 integer digits, a rate of more than
    // 5, another currency, a Belegfeld 1 too long, a tax key that is not
    // known).
    std::optional<QByteArray> Build(const QList<BatchBooking>& bookings, Result* result,
                                    QString* error) const;

    // The same file from the database: the headers of the bookings in the
    // order of their ids (their lines empty), the lines read from the
    // store's line table, each text from SQLite's bytes without a string of
    // its own. With a sink, most of the file goes there while it is built
    // and the rest is returned; when the sink does not take it all, nothing
    // is returned and *error is empty.
    std::optional<QByteArray> Build(BookingStore& store, const QList<BatchBooking>& headers,
                                    Result* result, QString* error,
                                    QIODevice* sink = nullptr) const;

    // The same file built row by row, for lines read straight from the
    // database: Start() gives the header and the column names (empty with a
    // German message when the currency will not do), then AppendLine() for
    // each split or fee line of a booking in [from, to], in the batch's
    // order; bookingFields starts empty for each booking and is kept between
    // its lines (its date and Belegfeld 1, made at its first row). False with a German message as
    // for Build().
    QByteArray Start(QString* error) const;
    bool AppendLine(QByteArray& out, const BatchBooking& booking, QByteArray& bookingFields,
                    qint32 account, qint64 cents, QByteArrayView utf8Text, const LineTax& tax,
                    const LineForeign& foreign, Result& counts, QString* error) const;

    // Header field "Festschreibung": 1 asks DATEV to fix the bookings on
    // import; 0 (the default) leaves them open.
    void SetFestschreibung(bool fixed) { m_festschreibung = fixed; }

    // The 125 column names of format version 13, as DATEV writes them.
    static const QStringList& ColumnNames();
    // Text as Windows-1252: a character that it lacks becomes '?' (and sets
    // *changed when given).
    static QByteArray ToWindows1252(const QString& text, bool* changed = nullptr);
    // Belegfeld 1 of a booking: "<circle>-<number>", the circle's characters
    // that DATEV does not take there written as %HH (UTF-8), so that two
    // circles never share a key.
    static QString Belegfeld1(const QString& circle, qint64 number);

private:
    QByteArray HeaderLine() const;
    QString Where(const BatchBooking& booking) const;
    QString TooLongAccount(const BatchBooking& booking, qint32 account) const;
    QString CheckBooking(const BatchBooking& booking) const;
    QString CheckLine(const BatchBooking& booking, qint32 accountNumber, qint64 cents,
                      const LineForeign& foreign, const Account* account) const;
    void AppendRow(QByteArray& out, const BatchBooking& booking, qint32 accountNumber, qint64 cents,
                   QByteArrayView utf8Text, const LineTax& tax, const LineForeign& foreign,
                   const Account* account, const QByteArray& bookingFields,
                   int* changedTexts) const;
    // One row's bytes; a row of 125 fields fits without a heap allocation.
    using Row = QVarLengthArray<char, 1024>;
    void AppendUmsatzFields(Row& row, qint64 cents, const LineForeign& foreign) const;
    static void AppendCents(Row& row, qint64 cents);
    static bool AppendPlainText(Row& out, QByteArrayView utf8, int maxLength);
    void AppendText(QByteArray& out, const QString& text, int maxLength, int* changedTexts) const;

    DatevSettings m_settings;
    QString m_currency;
    QDate m_from;
    QDate m_to;
    QDateTime m_created;
    const Books* m_books;
    QByteArray m_currencyField; // the currency quoted, for the WKZ column
    bool m_festschreibung = false;
};

} // namespace fibulon
