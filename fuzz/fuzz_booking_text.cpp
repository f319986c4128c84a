// The stand-in host's booking-text parser: the check PostBookingText makes
// before anything is stored (CheckBookingText), on any text the bus can
// carry, against a fixed set of books (booking year 2010).
//
// Properties:
// - an accepted text has at least two lines of exactly twelve fields, known
//   accounts, a booking date in the booking year, and its header amount
//   equals the sum of the other amounts to the cent; what is handed on for
//   storing is exactly those lines, and the read-back the journal and the
//   DATEV export start from (ReadBatchBooking) finds the same lines;
// - a refused text hands nothing on (no lines, no circle, no number) and
//   says why with one of the known error numbers;
// - splitting: fields written back quoted split into the same lines;
// - amounts: every amount the parser takes formats and reads back to the
//   same cents;
// - a buyer's VAT id is kept only on an intra-EU delivery line, and only
//   one whose form and check digit hold.
#include "fuzz_check.h"

#include "batch_booking.h"
#include "booking_check.h"
#include "booking_text.h"
#include "books.h"
#include "error_numbers.h"
#include "ust_idnr.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr char kBooks[] = R"([Buchhaltung]
Buchungsjahr=2010
Waehrung=EUR
[Konten]
1200=Bank;2;5;0;0
3100=Fremdleistungen;1;0;0;0
3125=Leistungen ausländischer Unternehmer;1;0;1;19
8400=Erlöse 19 % USt;0;0;1;19
8320=Erlöse OSS;0;0;0;0;OSS;45
8125=Steuerfreie innergemeinschaftliche Lieferungen;0;0;1;0;IGL;41
1767=Umsatzsteuer OSS;2;0;0;0
[Belegkreise]
AZ=17
BANK=1
[Fehlertexte]
5=Soll und Haben stimmen nicht überein.
)";

const fibulon::Books& TheBooks() {
    static const fibulon::Books books = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("books.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kBooks) < 0)
            std::abort();
        file.close();
        const auto loaded = fibulon::Books::Load(path);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.Message()));
            std::abort();
        }
        return *loaded;
    }();
    return books;
}

QString Quoted(QString field) {
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString WrittenBack(const QList<QStringList>& lines) {
    QStringList written;
    for (const QStringList& line : lines) {
        QStringList fields;
        for (const QString& field : line)
            fields.append(Quoted(field));
        written.append(fields.join(u';'));
    }
    return written.join(u'\n');
}

void CheckSplitting(const QString& text, const std::optional<QList<QStringList>>& lines) {
    if (!lines)
        return;
    FUZZ_CHECK(!lines->isEmpty(), fuzz::Shown(text));
    const QString written = WrittenBack(*lines);
    const auto again = fibulon::SplitBookingText(written);
    FUZZ_CHECK(again && *again == *lines,
               fuzz::Shown(text) + QStringLiteral(" written back as ") + fuzz::Shown(written));
}

void CheckAmounts(const std::optional<QList<QStringList>>& lines) {
    if (!lines)
        return;
    for (const QStringList& line : *lines) {
        for (const QString& field : line) {
            const auto cents = fibulon::ParseAmountCents(field);
            if (!cents)
                continue;
            const QString formatted = fibulon::FormatCents(*cents);
            FUZZ_CHECK(fibulon::ParseAmountCents(formatted) == cents,
                       fuzz::Shown(field) + QStringLiteral(" formatted as ") +
                           fuzz::Shown(formatted));
        }
    }
}

void CheckAccepted(const QString& text, const fibulon::BookingCheck& check,
                   const std::optional<QList<QStringList>>& lines) {
    const QString details = fuzz::Shown(text);
    FUZZ_CHECK(lines && lines->size() >= 2, details);
    FUZZ_CHECK(check.booking.lines.size() == lines->size(), details);
    qint64 others = 0;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QStringList& line = lines->at(i);
        FUZZ_CHECK(line.size() == 12 || line.size() == 14 || line.size() == 17, details);
        // A converted line books its original at its rate, to the cent.
        if (check.booking.lines[i].foreign.IsSet())
            FUZZ_CHECK(fibulon::ConvertedCents(check.booking.lines[i].foreign) ==
                           check.booking.lines[i].amountCents,
                       details);
        const auto cents = fibulon::ParseAmountCents(line[5]);
        FUZZ_CHECK(cents && *cents == check.booking.lines[i].amountCents, details);
        FUZZ_CHECK(TheBooks().FindAccount(check.booking.lines[i].account) != nullptr, details);
        FUZZ_CHECK(check.booking.lines[i].text == line[4], details);
        if (i > 0)
            others += *cents;
    }
    FUZZ_CHECK(check.booking.lines[0].amountCents == others, details);
    const auto date = fibulon::ParseBookingDate(lines->at(0)[0]);
    FUZZ_CHECK(date && date->year() == TheBooks().BookingYear(), details);
    FUZZ_CHECK(check.booking.documentCircle == lines->at(0)[2], details);
    FUZZ_CHECK(check.booking.documentNumber >= 0, details);
    // The journal and the DATEV export read an accepted booking back.
    const auto batch = fibulon::ReadBatchBooking(1, text);
    FUZZ_CHECK(batch && batch->lines.size() + 1 == check.booking.lines.size() &&
                   batch->payoutCents == check.booking.lines[0].amountCents,
               details);
    for (qsizetype i = 0; i < batch->lines.size(); ++i)
        FUZZ_CHECK(batch->lines[i].amountCents == check.booking.lines[i + 1].amountCents &&
                       batch->lines[i].account == check.booking.lines[i + 1].account &&
                       batch->lines[i].text == check.booking.lines[i + 1].text,
                   details);
    // The journal takes a booking at posting time as the check made it, and
    // catches up a missing one from the stored text: both the same.
    const fibulon::BatchBooking posted =
        fibulon::BatchBookingOf(1, check.booking, TheBooks().Currency());
    FUZZ_CHECK(posted.bookingDate == batch->bookingDate && posted.entryDate == batch->entryDate &&
                   posted.documentCircle == batch->documentCircle &&
                   posted.documentNumber == batch->documentNumber &&
                   posted.mainText == batch->mainText &&
                   posted.moneyAccount == batch->moneyAccount &&
                   posted.payoutCents == batch->payoutCents && posted.currency == batch->currency &&
                   posted.lines.size() == batch->lines.size(),
               details);
    for (qsizetype i = 0; i < posted.lines.size(); ++i)
        FUZZ_CHECK(posted.lines[i].account == batch->lines[i].account &&
                       posted.lines[i].amountCents == batch->lines[i].amountCents &&
                       posted.lines[i].text == batch->lines[i].text &&
                       posted.lines[i].tax.rateHundredths == batch->lines[i].tax.rateHundredths &&
                       posted.lines[i].tax.country == batch->lines[i].tax.country &&
                       posted.lines[i].tax.origin == batch->lines[i].tax.origin &&
                       posted.lines[i].tax.buyerVatId == batch->lines[i].tax.buyerVatId,
                   details);
    // A buyer's VAT id only on the intra-EU delivery account, and a valid one.
    for (const fibulon::BatchLine& line : posted.lines)
        FUZZ_CHECK(line.tax.buyerVatId.isEmpty() ||
                       (line.account == 8125 && fibulon::IsValidUstIdNr(line.tax.buyerVatId)),
                   details);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::Text(data, size);
    const fibulon::BookingCheck check = fibulon::CheckBookingText(TheBooks(), text);
    const auto lines = fibulon::SplitBookingText(text);
    CheckSplitting(text, lines);
    CheckAmounts(lines);
    // The check refuses the format exactly when the split shows it broken.
    const bool wellFormed =
        lines && lines->size() >= 2 &&
        std::all_of(lines->cbegin(), lines->cend(), [](const QStringList& line) {
            return (line.size() >= 12 && line.size() <= 14) || line.size() == 17;
        });
    FUZZ_CHECK((check.errorNumber == fibulon::kErrorFormat) == !wellFormed,
               fuzz::Shown(text) + QStringLiteral(": error %1").arg(check.errorNumber));
    if (check.errorNumber == fibulon::kOk) {
        CheckAccepted(text, check, lines);
    } else {
        // Storage is the one error a check cannot give: it writes nothing.
        FUZZ_CHECK(check.errorNumber > fibulon::kOk && check.errorNumber <= fibulon::kErrorTax &&
                       check.errorNumber != fibulon::kErrorStorage,
                   fuzz::Shown(text) + QStringLiteral(": error %1").arg(check.errorNumber));
        FUZZ_CHECK(check.booking.lines.isEmpty() && check.booking.documentCircle.isEmpty() &&
                       check.booking.documentNumber == 0,
                   fuzz::Shown(text) + QStringLiteral(": refused, yet a booking was handed on"));
    }
    return 0;
}
