// fibulon: a headless stand-in for the host accounting program. It owns
// "Fibulon.Document" on the session bus and answers the automation calls of
// the module; its books come from an INI file, its state (document-circle
// counters, booking batch) lives in SQLite in a data folder.
//
//   fibulon --books FILE [--data DIR] [--journal FILE]
//                                       serve until the bus goes away; with
//                                       --journal every booking taken is also
//                                       appended to an hledger journal
//   fibulon [--data DIR] --list         print the booking batch and exit
//   fibulon [--data DIR] --check        check the database and exit (0 = sound)
//   fibulon [--data DIR] [--books FILE] --export-datev FILE
//           [--from TT.MM.JJJJ] [--to TT.MM.JJJJ]
//                                       write the bookings of one year as a
//                                       DATEV Buchungsstapel and exit
//   fibulon [--data DIR] --books FILE --umsatzsteuer [--csv]
//           [--from TT.MM.JJJJ] [--to TT.MM.JJJJ]
//                                       print the VAT return preview and exit
//   fibulon [--data DIR] --books FILE --oss JJJJ-QN [--csv FILE]
//   fibulon [--data DIR] --books FILE --zm JJJJ-MM|JJJJ-QN [--csv FILE]
//                                       print the OSS return or the EC Sales
//                                       List, and write its upload file
// Every DATEV export is entered in the data folder's export register; an
// export holding bookings exported before is refused without --erneut.
// Every reading command opens the database read-only and refuses a data
// folder that does not exist.
//
// --list prints each booking as a line
//   Buchung <id>: Belegkreis "<circle>", Belegnummer <number>, <n> Zeilen
// followed by its text exactly as received (n lines) and a line feed.
#include "batch_booking.h"
#include "booking_object.h"
#include "booking_store.h"
#include "booking_text.h"
#include "books.h"
#include "call_counter.h"
#include "call_fault.h"
#include "datev_export.h"
#include "document_object.h"
#include "export_register.h"
#include "ezb_kurse.h"
#include "file_error.h"
#include "journal_writer.h"
#include "meldezeitraum.h"
#include "options.h"
#include "oss_meldung.h"
#include "umsatzsteuer_vorschau.h"
#include "zm_meldung.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QString kServiceName = QStringLiteral("Fibulon.Document");

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 1,
    kExitBooks = 2,
    kExitData = 3,
    kExitBus = 4,
    kExitJournal = 5,
    kExitExport = 6,
};

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// A data folder given for reading must exist: a misspelt name would
// otherwise look like an empty batch.
bool DataFolderExists(const QString& dataFolder) {
    if (QFileInfo(dataFolder).isDir())
        return true;
    Print(stderr,
          QStringLiteral("Den Datenordner '%1' gibt es nicht. Bitte den Ordner angeben, den "
                         "fibulon beim Buchen verwendet (--data).\n")
              .arg(dataFolder));
    return false;
}

QString NotWritable(const fibulon::BookingStore& store) {
    return QStringLiteral("Die Datenbank '%1' ist nicht beschreibbar.\n").arg(store.Path());
}

bool HasDatabase(const QString& dataFolder) {
    return QFileInfo::exists(
        QDir(dataFolder).filePath(QString::fromLatin1(fibulon::BookingStore::kFileName)));
}

// The database of the data folder, opened for reading; false after saying
// why not.
bool OpenForReading(fibulon::BookingStore& store, const QString& dataFolder) {
    const fibulon::Status opened = store.Open(dataFolder, fibulon::BookingStore::Mode::ReadOnly);
    if (!opened)
        Print(stderr, opened.Message() + u'\n');
    return opened.Ok();
}

// The books of --books; nothing after saying why not.
std::optional<fibulon::Books> LoadBooks(const QString& path) {
    fibulon::Result<fibulon::Books> books = fibulon::Books::Load(path);
    if (!books) {
        Print(stderr, books.Message() + u'\n');
        return std::nullopt;
    }
    return std::move(*books);
}

// Whether a booking was exported, when last, and whether any export fixed
// it: "; exportiert am 18.12.2026 01:02:03 (festgeschrieben)"; empty when
// never exported.
QString ExportState(const QList<fibulon::ExportRecord>& records,
                    const QMap<qint64, const fibulon::ExportRecord*>& last, qint64 id) {
    const fibulon::ExportRecord* record = last.value(id);
    if (!record)
        return {};
    const bool fixed = std::any_of(records.cbegin(), records.cend(), [id](const auto& r) {
        return r.festgeschrieben && r.Enthaelt(id);
    });
    return QStringLiteral("; exportiert am %1%2")
        .arg(record->erstellt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
             fixed ? QStringLiteral(" (festgeschrieben)") : QString());
}

int ListBookings(const QString& dataFolder) {
    fibulon::BookingStore store;
    if (!DataFolderExists(dataFolder))
        return kExitData;
    if (!HasDatabase(dataFolder))
        return kExitOk; // nothing was ever posted
    if (!OpenForReading(store, dataFolder))
        return kExitData;
    const auto exports = fibulon::ExportRegister::Load(dataFolder);
    if (!exports) {
        Print(stderr, exports.Message() + u'\n');
        return kExitData;
    }
    const QList<fibulon::StoredBooking> bookings = store.Bookings();
    QList<qint64> ids;
    for (const fibulon::StoredBooking& booking : bookings)
        ids.append(booking.id);
    const auto lastExports = fibulon::ExportRegister::LastExports(*exports, ids);
    for (const fibulon::StoredBooking& booking : bookings) {
        const qsizetype lines = booking.text.count(u'\n') + 1;
        Print(stdout, QStringLiteral("Buchung %1: Belegkreis \"%2\", Belegnummer %3, %4 Zeilen%5\n")
                              .arg(QString::number(booking.id), booking.documentCircle,
                                   QString::number(booking.documentNumber), QString::number(lines),
                                   ExportState(*exports, lastExports, booking.id)) +
                          booking.text + u'\n');
    }
    return kExitOk;
}

int CheckData(const QString& dataFolder) {
    fibulon::BookingStore store;
    if (!DataFolderExists(dataFolder))
        return kExitData;
    if (!OpenForReading(store, dataFolder))
        return kExitData;
    const QStringList problems = store.CheckConsistency();
    for (const QString& problem : problems)
        Print(stdout, problem + u'\n');
    if (!problems.isEmpty())
        return kExitData;
    Print(stdout, QStringLiteral("ok\n"));
    return kExitOk;
}

// The stored bookings as the journal and the export read them.
std::optional<QList<fibulon::BatchBooking>> ReadBatch(const QString& dataFolder) {
    QList<fibulon::BatchBooking> bookings;
    if (!DataFolderExists(dataFolder))
        return std::nullopt;
    if (!HasDatabase(dataFolder))
        return bookings; // nothing was ever posted
    fibulon::BookingStore store;
    if (!OpenForReading(store, dataFolder))
        return std::nullopt;
    for (const fibulon::StoredBooking& stored : store.Bookings()) {
        const auto booking = fibulon::ReadBatchBooking(stored.id, stored.text);
        if (!booking) {
            Print(stderr, QStringLiteral("Buchung %1 des Buchungsstapels ist nicht lesbar.\n")
                              .arg(stored.id));
            return std::nullopt;
        }
        bookings << *booking;
    }
    return bookings;
}

// The bookings for the export: their headers alone when the database holds
// the lines with their booking date, tax and foreign-currency fields (the
// lines are then read from there while the file is built, see BuildDatev),
// else whole.
// store stays open for BuildDatev.
std::optional<QList<fibulon::BatchBooking>>
ReadExportBatch(const QString& dataFolder, fibulon::BookingStore& store, bool* linesInStore) {
    *linesInStore = false;
    if (!DataFolderExists(dataFolder))
        return std::nullopt;
    if (!HasDatabase(dataFolder))
        return QList<fibulon::BatchBooking>();
    if (!OpenForReading(store, dataFolder))
        return std::nullopt;
    if (!store.HasLineTaxColumns() || !store.HasForeignColumns())
        return ReadBatch(dataFolder);
    QList<fibulon::BatchBooking> bookings;
    for (const auto& [id, header] : store.HeaderLines()) {
        const auto booking = fibulon::ReadBatchHeader(id, header);
        if (!booking) {
            Print(stderr,
                  QStringLiteral("Buchung %1 des Buchungsstapels ist nicht lesbar.\n").arg(id));
            return std::nullopt;
        }
        bookings << *booking;
    }
    *linesInStore = true;
    return bookings;
}

// The DATEV file of the bookings, their lines from the database when
// linesInStore: each text goes from SQLite's bytes into the file, and most
// of the file into `file` while it is built. The bytes not yet written;
// nothing with a German message, or with an empty one when `file` failed.
std::optional<QByteArray> BuildDatev(const fibulon::DatevExport& exporter,
                                     fibulon::BookingStore& store,
                                     const QList<fibulon::BatchBooking>& bookings,
                                     bool linesInStore, QIODevice* file,
                                     fibulon::DatevExport::Result* result, QString* error) {
    if (!linesInStore)
        return exporter.Build(bookings, result, error);
    return exporter.Build(store, bookings, result, error, file);
}

// The booking year when no range is given: the books', else that of the
// latest booking, else this year.
int DefaultExportYear(const std::optional<fibulon::Books>& books,
                      const QList<fibulon::BatchBooking>& bookings) {
    if (books)
        return books->BookingYear();
    QDate latest;
    for (const fibulon::BatchBooking& booking : bookings)
        latest = std::max(latest, booking.bookingDate);
    return latest.isValid() ? latest.year() : QDate::currentDate().year();
}

// --from/--to, each defaulting to the edge of the other's year.
bool ExportRange(const fibulon::Options& options, int defaultYear, QDate* from, QDate* to) {
    for (const auto& [text, date] : {std::pair{&options.from, from}, std::pair{&options.to, to}}) {
        if (text->isEmpty())
            continue;
        const auto parsed = fibulon::ParseBookingDate(*text);
        if (!parsed) {
            Print(stderr, QStringLiteral("'%1' ist kein Datum der Form TT.MM.JJJJ.\n").arg(*text));
            return false;
        }
        *date = *parsed;
    }
    const int year = from->isValid() ? from->year() : to->isValid() ? to->year() : defaultYear;
    if (!from->isValid())
        *from = QDate(year, 1, 1);
    if (!to->isValid())
        *to = QDate(year, 12, 31);
    if (*from > *to) {
        Print(stderr, QStringLiteral("Der Zeitraum beginnt nach seinem Ende (%1 bis %2).\n")
                          .arg(from->toString(QStringLiteral("dd.MM.yyyy")),
                               to->toString(QStringLiteral("dd.MM.yyyy"))));
        return false;
    }
    if (from->year() != to->year()) {
        Print(stderr, QStringLiteral("Der Zeitraum %1 bis %2 reicht über ein Buchungsjahr hinaus. "
                                     "DATEV erwartet einen Buchungsstapel je Jahr; bitte für jedes "
                                     "Jahr eine eigene Datei ausgeben.\n")
                          .arg(from->toString(QStringLiteral("dd.MM.yyyy")),
                               to->toString(QStringLiteral("dd.MM.yyyy"))));
        return false;
    }
    return true;
}

// fibulon writes only new files: false, after saying so, for a name that is
// taken (a dangling link too).
bool IsNewFile(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    Print(stderr, QStringLiteral("Die Datei '%1' gibt es schon; fibulon überschreibt keine "
                                 "Datei. Bitte einen neuen Namen angeben.\n")
                      .arg(path));
    return false;
}

// The books' currency; without books the one the bookings were taken in.
QString ExportCurrency(const std::optional<fibulon::Books>& books,
                       const QList<fibulon::BatchBooking>& bookings) {
    QString currency = books ? books->Currency() : QString();
    for (const fibulon::BatchBooking& booking : bookings) {
        if (currency.isEmpty())
            currency = booking.currency;
    }
    return currency.isEmpty() ? QStringLiteral("EUR") : currency;
}

// The bookings of the range: those an export of it holds.
QList<qint64> BookingsIn(const QList<fibulon::BatchBooking>& bookings, QDate from, QDate to) {
    QList<qint64> ids;
    for (const fibulon::BatchBooking& booking : bookings) {
        if (booking.bookingDate >= from && booking.bookingDate <= to)
            ids.append(booking.id);
    }
    return ids;
}

// Says which of the bookings an earlier export holds already, and when;
// false when none.
bool ExportedBefore(const QList<fibulon::ExportRecord>& records, const QList<qint64>& ids) {
    const auto last = fibulon::ExportRegister::LastExports(records, ids);
    QList<qint64> before;
    QStringList where;
    for (const qint64 id : ids) {
        const fibulon::ExportRecord* record = last.value(id);
        if (!record)
            continue;
        before.append(id);
        const QString text =
            QStringLiteral("'%1' am %2")
                .arg(record->datei,
                     record->erstellt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        if (!where.contains(text))
            where.append(text);
    }
    if (before.isEmpty())
        return false;
    Print(stderr, QStringLiteral("Der Zeitraum enthält Buchungen, die schon exportiert wurden "
                                 "(Buchung %1; in %2). Ein zweiter Import beim Steuerberater "
                                 "würde sie doppelt buchen. Nichts wurde geschrieben. Wer sie "
                                 "wirklich noch einmal ausgeben will, ruft fibulon mit --erneut "
                                 "auf.\n")
                      .arg(QString::fromLatin1(fibulon::ExportRegister::FormatRanges(
                               fibulon::ExportRegister::Ranges(before))),
                           where.join(QStringLiteral(", "))));
    return true;
}

// kExitOk when the register reads and (without --erneut) holds none of the
// bookings; else the exit code after saying why.
int CheckExportRegister(const fibulon::Options& options, const QList<qint64>& ids) {
    const auto exports = fibulon::ExportRegister::Load(options.dataFolder);
    if (!exports) {
        Print(stderr, exports.Message() + u'\n');
        return kExitData;
    }
    if (!options.erneut && ExportedBefore(*exports, ids))
        return kExitExport;
    return kExitOk;
}

// Enters a written export into the register with its file's SHA-256. When
// the register cannot take it, the file goes again: an export that is not
// recorded could be handed over twice.
bool RecordExport(const fibulon::Options& options, fibulon::ExportRecord record) {
    QFile written(options.exportDatev);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!written.open(QIODevice::ReadOnly) || !hash.addData(&written)) {
        Print(stderr, QStringLiteral("Der DATEV-Buchungsstapel '%1' ist nach dem Schreiben nicht "
                                     "lesbar: %2.\n")
                          .arg(options.exportDatev, written.errorString()));
        QFile::remove(options.exportDatev);
        return false;
    }
    written.close();
    record.sha256 = hash.result().toHex();
    const fibulon::Status appended = fibulon::ExportRegister::Append(options.dataFolder, record);
    if (!appended) {
        QFile::remove(options.exportDatev);
        Print(stderr, appended.Message() +
                          QStringLiteral(" Der Buchungsstapel '%1' wurde darum wieder gelöscht.\n")
                              .arg(options.exportDatev));
        return false;
    }
    return true;
}

int ExportDatev(const fibulon::Options& options) {
    QString error;
    std::optional<fibulon::Books> books;
    if (!options.books.isEmpty()) {
        books = LoadBooks(options.books);
        if (!books)
            return kExitBooks;
    }
    bool linesInStore = false;
    fibulon::BookingStore store;
    const auto bookings = ReadExportBatch(options.dataFolder, store, &linesInStore);
    if (!bookings)
        return kExitData;
    QDate from;
    QDate to;
    if (!ExportRange(options, DefaultExportYear(books, *bookings), &from, &to))
        return kExitUsage;
    if (!IsNewFile(options.exportDatev))
        return kExitExport;
    const QString currency = ExportCurrency(books, *bookings);
    const QList<qint64> ids = BookingsIn(*bookings, from, to);
    if (const int refused = CheckExportRegister(options, ids); refused != kExitOk)
        return refused;
    const QDateTime created = QDateTime::currentDateTime();
    fibulon::DatevExport exporter(books ? books->Datev() : fibulon::DatevSettings(), currency, from,
                                  to, created, books ? &*books : nullptr);
    exporter.SetFestschreibung(options.festschreiben);
    const QFileInfo target(options.exportDatev);
    if (!target.absoluteDir().exists()) {
        Print(stderr, QStringLiteral("Der DATEV-Buchungsstapel '%1' kann nicht geschrieben werden: "
                                     "den Ordner '%2' gibt es nicht.\n")
                          .arg(options.exportDatev, target.absolutePath()));
        return kExitExport;
    }
    // The rows go into the file while they are built; the file appears
    // under its name only when all of them were written.
    QSaveFile file(options.exportDatev);
    errno = 0;
    const auto writeFailed = [&] {
        Print(stderr, QStringLiteral("Der DATEV-Buchungsstapel '%1' kann nicht geschrieben werden: "
                                     "%2.\n")
                          .arg(options.exportDatev, fibulon::FileErrorReason(errno)));
        return kExitExport;
    };
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed();
    fibulon::DatevExport::Result result;
    const auto bytes = BuildDatev(exporter, store, *bookings, linesInStore, &file, &result, &error);
    if (!bytes) {
        file.cancelWriting();
        if (error.isEmpty())
            return writeFailed();
        Print(stderr,
              QStringLiteral("Der DATEV-Buchungsstapel wird nicht geschrieben: %1\n").arg(error));
        return kExitExport;
    }
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return writeFailed();
    if (!RecordExport(options, fibulon::ExportRecord{created.toLocalTime(),
                                                     from,
                                                     to,
                                                     options.festschreiben,
                                                     {},
                                                     options.exportDatev,
                                                     fibulon::ExportRegister::Ranges(ids)}))
        return kExitExport;
    QString changed;
    if (result.changedTexts > 0)
        changed = QStringLiteral(" %1 Texte mussten gekürzt oder angepasst werden (zu lang für "
                                 "DATEV, Zeilenumbrüche oder Zeichen außerhalb von Windows-1252).")
                      .arg(result.changedTexts);
    Print(stdout, QStringLiteral("DATEV-Buchungsstapel '%1' geschrieben: %2 Buchungszeilen, "
                                 "%3 bis %4.%5\n")
                      .arg(options.exportDatev, QString::number(result.rows),
                           from.toString(QStringLiteral("dd.MM.yyyy")),
                           to.toString(QStringLiteral("dd.MM.yyyy")), changed));
    return kExitOk;
}

// The lines of the range into the preview: grouped by the database, or, in
// a data folder from before the line tax columns that is only read, from the
// stored texts one by one.
bool AddBatchToPreview(const QString& dataFolder, QDate from, QDate to,
                       fibulon::UmsatzsteuerVorschau& vorschau) {
    if (!HasDatabase(dataFolder))
        return true; // nothing was ever posted
    fibulon::BookingStore store;
    if (!OpenForReading(store, dataFolder))
        return false;
    if (!store.HasLineTaxColumns()) {
        const auto bookings = ReadBatch(dataFolder);
        if (!bookings)
            return false;
        for (const fibulon::BatchBooking& booking : *bookings)
            vorschau.Add(booking);
        return true;
    }
    const bool read = store.ForEachLineGroup(
        from, to, [&](qint32 account, const fibulon::LineTax& tax, qint64 cents, qint64 count) {
            vorschau.AddLines(account, tax, cents, count);
        });
    if (!read)
        Print(stderr, QStringLiteral("Der Buchungsstapel ist nicht lesbar.\n"));
    return read;
}

// The VAT return preview of the range, as a table or CSV.
int PrintUmsatzsteuer(const fibulon::Options& options) {
    const auto books = LoadBooks(options.books);
    if (!books)
        return kExitBooks;
    if (!DataFolderExists(options.dataFolder))
        return kExitData;
    QDate from;
    QDate to;
    if (!ExportRange(options, books->BookingYear(), &from, &to))
        return kExitUsage;
    fibulon::UmsatzsteuerVorschau vorschau(*books, from, to);
    if (!AddBatchToPreview(options.dataFolder, from, to, vorschau))
        return kExitData;
    for (const qint32 account : vorschau.AccountsWithoutTaxKind())
        Print(stderr, QStringLiteral("Hinweis: Konto %1 hat eine Automatikfunktion, aber die "
                                     "Buchhaltung nennt keine Steuerart; seine Zeilen fehlen in "
                                     "der Vorschau.\n")
                          .arg(account));
    Print(stdout, options.csv ? vorschau.Csv() : vorschau.Table());
    return kExitOk;
}

// The upload file of a return: a new file, written whole or not at all.
bool WriteReturnFile(const QString& path, const QByteArray& bytes) {
    if (!IsNewFile(path))
        return false;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Print(stderr, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2.\n")
                          .arg(path, fibulon::FileErrorReason(errno)));
        return false;
    }
    return true;
}

// The period of --oss or --zm; nothing after saying why not.
std::optional<fibulon::Meldezeitraum> ReturnPeriod(const QString& text, bool monthAllowed) {
    const auto period = fibulon::Meldezeitraum::Parse(text, monthAllowed);
    if (!period)
        Print(stderr, monthAllowed
                          ? QStringLiteral("'%1' ist kein Zeitraum der Form JJJJ-MM (Monat) oder "
                                           "JJJJ-QN (Quartal, z. B. 2026-Q3).\n")
                                .arg(text)
                          : QStringLiteral("'%1' ist kein Quartal der Form JJJJ-QN (z. B. "
                                           "2026-Q3).\n")
                                .arg(text));
    return period;
}

// A line of a foreign-currency sale counts in the OSS return at the ECB's
// rate: without the rates, or without one for its currency, the return
// would be wrong, so it is not given at all.
bool ForeignLinesConverted(const fibulon::OssMeldung& meldung,
                           const fibulon::Meldezeitraum& quarter, bool withRates) {
    if (meldung.ZeilenOhneKurs() == 0)
        return true;
    if (!withRates)
        Print(stderr, QStringLiteral("Die OSS-Meldung enthält %1 Zeile(n), die aus einer fremden "
                                     "Währung umgerechnet wurden. Die OSS rechnet sie zum Kurs der "
                                     "EZB vom letzten Tag des Quartals um: bitte die Kursdatei der "
                                     "EZB mit --kurse eurofxref-hist.csv angeben.\n")
                          .arg(meldung.ZeilenOhneKurs()));
    else
        Print(stderr, QStringLiteral("Die EZB-Kursdatei nennt für %1 keinen Kurs am %2 oder davor; "
                                     "bitte eine aktuelle eurofxref-hist.csv angeben.\n")
                          .arg(meldung.WaehrungenOhneKurs().join(QStringLiteral(", ")),
                               quarter.bis.toString(QStringLiteral("dd.MM.yyyy"))));
    return false;
}

int PrintOss(const fibulon::Options& options) {
    const auto books = LoadBooks(options.books);
    if (!books)
        return kExitBooks;
    const auto quarter = ReturnPeriod(options.oss, false);
    if (!quarter)
        return kExitUsage;
    const auto batch = ReadBatch(options.dataFolder);
    if (!batch)
        return kExitData;
    std::optional<fibulon::EzbKurse> kurse;
    if (!options.kurse.isEmpty()) {
        auto loaded = fibulon::EzbKurse::Load(options.kurse);
        if (!loaded) {
            Print(stderr, loaded.Message() + u'\n');
            return kExitUsage;
        }
        kurse = std::move(*loaded);
    }
    fibulon::OssMeldung meldung(*quarter, kurse ? &*kurse : nullptr);
    meldung.Add(*batch);
    if (!ForeignLinesConverted(meldung, *quarter, kurse.has_value()))
        return kExitUsage;
    Print(stdout, meldung.Table());
    if (!options.csvFile.isEmpty() && !WriteReturnFile(options.csvFile, meldung.Csv()))
        return kExitExport;
    return kExitOk;
}

int PrintZm(const fibulon::Options& options) {
    const auto books = LoadBooks(options.books);
    if (!books)
        return kExitBooks;
    const auto period = ReturnPeriod(options.zm, true);
    if (!period)
        return kExitUsage;
    const auto batch = ReadBatch(options.dataFolder);
    if (!batch)
        return kExitData;
    fibulon::ZmMeldung meldung(*books, *period);
    meldung.Add(*batch);
    Print(stdout, meldung.Table());
    if (!options.csvFile.isEmpty() && !WriteReturnFile(options.csvFile, meldung.Csv()))
        return kExitExport;
    return kExitOk;
}

// Opens the journal and appends what the batch holds and the journal lacks.
bool OpenJournal(const fibulon::Options& options, const fibulon::Books& books,
                 fibulon::BookingStore& store, fibulon::JournalWriter& journal) {
    const QString identity = store.Identity();
    if (identity.isEmpty()) {
        Print(stderr, NotWritable(store));
        return false;
    }
    const fibulon::Status opened = journal.Open(options.journal, books, identity);
    if (!journal.Notice().isEmpty())
        Print(stderr, journal.Notice() + u'\n');
    const fibulon::Status caughtUp = opened ? journal.CatchUp(store.Bookings()) : opened;
    if (!caughtUp) {
        Print(stderr, caughtUp.Message() + u'\n');
        return false;
    }
    journal.SetFault(options.journalFault);
    // A full disk takes the batch along: the booking cannot be taken out again.
    store.SetFailRemoval(options.journalFault == fibulon::JournalWriter::Fault::DiskFull);
    return true;
}

// The batch opened for booking, with the books' document circles.
bool OpenBatch(const fibulon::Options& options, const fibulon::Books& books,
               fibulon::BookingStore& store) {
    const fibulon::Status opened =
        store.Open(options.dataFolder, fibulon::BookingStore::Mode::Create);
    if (!opened) {
        Print(stderr, opened.Message() + u'\n');
        return false;
    }
    if (!store.AddDocumentCircles(books.DocumentCircles())) {
        Print(stderr, NotWritable(store));
        return false;
    }
    store.SetKillWhileStoring(options.killWhileStoring);
    return true;
}

int Serve(const fibulon::Options& options) {
    std::optional<fibulon::CallFault> fault = options.callFault;
    const auto books = LoadBooks(options.books);
    if (!books)
        return kExitBooks;
    fibulon::BookingStore store;
    if (!OpenBatch(options, *books, store))
        return kExitData;
    fibulon::JournalWriter journal;
    if (!options.journal.isEmpty() && !OpenJournal(options, *books, store, journal))
        return kExitJournal;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Print(stderr, QStringLiteral("Keine Verbindung zum Sitzungsbus: %1\n")
                          .arg(bus.lastError().message()));
        return kExitBus;
    }
    fibulon::BookingObject booking(*books, store);
    if (!options.journal.isEmpty())
        booking.SetJournal(&journal);
    fibulon::DocumentObject document(
        *books, QString::fromLatin1(fibulon::BookingObject::kPath),
        [&booking](const QString& caller) { return booking.RefusedDocument(caller); });
    fibulon::CallFault* faultOrNull = fault ? &*fault : nullptr;
    fibulon::CallCounter calls;
    for (auto* adaptor :
         {new fibulon::AutomationAdaptor(&booking, bus, QStringLiteral("Booking"), faultOrNull),
          new fibulon::AutomationAdaptor(&document, bus, QStringLiteral("Document"), faultOrNull)})
        adaptor->SetCallCounter(&calls);
    new fibulon::PingAdaptor(&document, &calls);
    // The objects first, the name last: whoever sees the name can call.
    if (!bus.registerObject(QString::fromLatin1(fibulon::BookingObject::kPath), &booking) ||
        !bus.registerObject(QString::fromLatin1(fibulon::DocumentObject::kPath), &document)) {
        Print(stderr, QStringLiteral("Die Objekte können nicht angemeldet werden.\n"));
        return kExitBus;
    }
    if (!bus.registerService(kServiceName)) {
        Print(stderr, QStringLiteral("Der Name %1 ist schon vergeben: läuft Fibulon bereits?\n")
                          .arg(kServiceName));
        return kExitBus;
    }
    Print(stdout, QStringLiteral("Fibulon bereit: Buchungsjahr %1, %2 Konten, %3 Belegkreise\n")
                      .arg(books->BookingYear())
                      .arg(books->AccountCount())
                      .arg(books->DocumentCircles().size()));

    // A host without its bus has nobody left to serve.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::exit(kExitOk);
    });
    busWatch.start(500);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fibulon"));

    const auto options = fibulon::Options::Parse(app);
    if (!options) {
        Print(stderr, options.Message() + u'\n');
        return kExitUsage;
    }
    if (options->list)
        return ListBookings(options->dataFolder);
    if (options->check)
        return CheckData(options->dataFolder);
    if (!options->exportDatev.isEmpty())
        return ExportDatev(*options);
    if (options->umsatzsteuer)
        return PrintUmsatzsteuer(*options);
    if (!options->oss.isEmpty())
        return PrintOss(*options);
    if (!options->zm.isEmpty())
        return PrintZm(*options);
    if (options->books.isEmpty()) {
        Print(stderr, QStringLiteral("Bitte die Buchhaltungsdatei mit --books angeben.\n"));
        return kExitUsage;
    }
    return Serve(*options);
}
