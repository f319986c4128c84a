#pragma once

#include "batch_booking.h"
#include "books.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace fibulon {

// One line of the form with its two figures: what the form takes (bases in
// whole euros, the tax of 81 and 86 computed from them) and what the books
// hold to the cent. key: "81", "81-Steuer", "45", …
struct VoranmeldungsZeile {
    QString kennzahl;
    QString bezeichnung;
    qint64 formular = 0; // cents
    qint64 gebucht = 0;  // cents
};

// One OSS figure (booked; the OSS return reports it, not the form): its key
// ("OSS-FR-20", "OSS-FR-20-Steuer"), German name and amount in cents.
struct OssZeile {
    QString kennzahl;
    QString bezeichnung;
    qint64 cents = 0;
};

// The German VAT return (Umsatzsteuer-Voranmeldung, form USt 1 A) that the
// batch yields for a range of booking dates, from the tax kinds of the books:
//   81 / 86   bases of output VAT 19 % / 7 % (net of the lines); the form
//             takes them in whole euros, cents dropped toward zero, and
//             computes their tax itself: base × rate
//   35 / 36   base and booked tax at any other rate
//   45        not taxable in Germany: OSS sales (net) and sales whose place
//             of supply is abroad
//   41 / 43   tax-free intra-EU deliveries and exports
//   46 / 47   § 13b Abs. 1 services from another EU country, 84 / 85 § 13b
//             Abs. 2 Nr. 1 services of an entrepreneur abroad: base, tax
//   66 / 67   input VAT, input VAT of § 13b
//   83        the amount due from these
// Every figure has its booked value too, each line split as the journal
// splits it, so that it equals the balance of its accounts in the journal;
// the booked VAT of 81 and 86 may differ from the form's by the rounding of
// each line. Revenue counts positive, input VAT as the amount to deduct.
// Per OSS country and rate, apart, the base and the VAT owed abroad.
class UmsatzsteuerVorschau {
public:
    UmsatzsteuerVorschau(const Books& books, QDate from, QDate to);

    // Adds the lines of a booking whose booking date lies in the range.
    void Add(const BatchBooking& booking);
    // Adds `count` lines alike in account, tax fields and amount, whatever
    // their date: for lines the database has already picked and grouped.
    void AddLines(qint32 account, const LineTax& tax, qint64 amountCents, qint64 count);

    // The form's lines in its order, 83 last.
    QList<VoranmeldungsZeile> Zeilen() const;
    QList<OssZeile> OssZeilen() const;
    // Accounts with an automatic function whose tax kind the books do not
    // say: their lines are in no figure.
    const QList<qint32>& AccountsWithoutTaxKind() const { return m_withoutKind; }

    // "Kennzahl;Bezeichnung;Betrag": the form's lines with the form's
    // figures, then each again with "-gebucht" and the booked figure, the
    // differences of the tax of 81, 86 and of 83 ("-Differenz": booked minus
    // form), and the OSS lines; decimal comma.
    QString Csv() const;
    // The figures as a table for a person: form and books side by side.
    QString Table() const;

private:
    struct Oss {
        qint64 base = 0;
        qint64 tax = 0;
    };
    struct Steuer {
        qint64 base = 0;
        qint64 tax = 0;
    };

    void AddTaxed(const Account& account, const LineTax& lineTax, qint64 amountCents, qint64 count);
    QList<VoranmeldungsZeile> Umsaetze() const;
    QList<VoranmeldungsZeile> Vorsteuer(qint64 formTax, qint64 bookedTax) const;

    const Books& m_books;
    QDate m_from;
    QDate m_to;
    Steuer m_19, m_7;
    QMap<qint16, Steuer> m_otherRates; // output VAT at other rates
    qint64 m_intraEu = 0, m_export = 0, m_notTaxable = 0;
    Steuer m_13bEu, m_13bOther;
    qint64 m_input13b = 0, m_input = 0;
    QMap<std::pair<QString, qint32>, Oss> m_oss; // by country and rate
    QList<qint32> m_withoutKind;
};

// A base as the form takes it: whole euros, the cents dropped toward zero.
qint64 FormBase(qint64 cents);

// Cents as "-1234,56": decimal comma, no thousands points.
QString PlainCents(qint64 cents);

} // namespace fibulon
