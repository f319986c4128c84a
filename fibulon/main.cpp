// fibulon: a headless stand-in for the host accounting program. It owns
// "Fibulon.Document" on the session bus and answers the automation calls of
// the module; its books come from an INI file, its state (document-circle
// counters, booking batch) lives in SQLite in a data folder.
//
//   fibulon --books FILE [--data DIR]   serve until the bus goes away
//   fibulon [--data DIR] --list         print the booking batch and exit
//   fibulon [--data DIR] --check        check the database and exit (0 = sound)
//
// --list prints each booking as a line
//   Buchung <id>: Belegkreis "<circle>", Belegnummer <number>, <n> Zeilen
// followed by its text exactly as received (n lines) and a line feed.
#include "booking_object.h"
#include "booking_store.h"
#include "books.h"
#include "call_fault.h"
#include "document_object.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QString kServiceName = QStringLiteral("Fibulon.Document");

enum ExitCode { kExitOk = 0, kExitUsage = 1, kExitBooks = 2, kExitData = 3, kExitBus = 4 };

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString DefaultDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("fibulon"));
}

int ListBookings(const QString& dataFolder) {
    fibulon::BookingStore store;
    QString error;
    if (!QFileInfo::exists(QDir(dataFolder).filePath(QString::fromLatin1(
            fibulon::BookingStore::kFileName))))
        return kExitOk; // nothing was ever posted
    if (!store.Open(dataFolder, false, &error)) {
        Print(stderr, error + u'\n');
        return kExitData;
    }
    for (const fibulon::StoredBooking& booking : store.Bookings()) {
        const qsizetype lines = booking.text.count(u'\n') + 1;
        Print(stdout, QStringLiteral("Buchung %1: Belegkreis \"%2\", Belegnummer %3, %4 Zeilen\n")
                          .arg(QString::number(booking.id), booking.documentCircle,
                               QString::number(booking.documentNumber), QString::number(lines)) +
                          booking.text + u'\n');
    }
    return kExitOk;
}

int CheckData(const QString& dataFolder) {
    fibulon::BookingStore store;
    QString error;
    if (!store.Open(dataFolder, false, &error)) {
        Print(stderr, error + u'\n');
        return kExitData;
    }
    const QStringList problems = store.CheckConsistency();
    for (const QString& problem : problems)
        Print(stdout, problem + u'\n');
    if (!problems.isEmpty())
        return kExitData;
    Print(stdout, QStringLiteral("ok\n"));
    return kExitOk;
}

int Serve(const QString& booksPath, const QString& dataFolder, bool killWhileStoring,
          std::optional<fibulon::CallFault> fault) {
    QString error;
    const auto books = fibulon::Books::Load(booksPath, &error);
    if (!books) {
        Print(stderr, error + u'\n');
        return kExitBooks;
    }
    fibulon::BookingStore store;
    if (!store.Open(dataFolder, true, &error) || !store.AddDocumentCircles(books->DocumentCircles())) {
        Print(stderr, error.isEmpty() ? QStringLiteral("Die Datenbank ist nicht beschreibbar.\n")
                                      : error + u'\n');
        return kExitData;
    }
    store.SetKillWhileStoring(killWhileStoring);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Print(stderr, QStringLiteral("Keine Verbindung zum Sitzungsbus: %1\n")
                          .arg(bus.lastError().message()));
        return kExitBus;
    }
    fibulon::BookingObject booking(*books, store);
    fibulon::DocumentObject document(*books, QString::fromLatin1(fibulon::BookingObject::kPath));
    fibulon::CallFault* faultOrNull = fault ? &*fault : nullptr;
    new fibulon::AutomationAdaptor(&booking, bus, QStringLiteral("Booking"), faultOrNull);
    new fibulon::AutomationAdaptor(&document, bus, QStringLiteral("Document"), faultOrNull);
    new fibulon::PingAdaptor(&document);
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

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stellvertreter des Buchhaltungsprogramms Fibulon auf dem Sitzungsbus."));
    parser.addHelpOption();
    const QCommandLineOption booksOption(QStringLiteral("books"),
                                         QStringLiteral("Buchhaltungsdatei (INI)."),
                                         QStringLiteral("DATEI"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Datenordner (Standard: %1).")
                                            .arg(DefaultDataFolder()),
                                        QStringLiteral("ORDNER"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Gespeicherte Buchungen ausgeben."));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Datenbank prüfen."));
    const QCommandLineOption killOption(
        QStringLiteral("kill-while-storing"),
        QStringLiteral("Für Absturztests: mitten im Speichern einer Buchung abbrechen."));
    const QCommandLineOption killOnCallOption(
        QStringLiteral("kill-on-call"),
        QStringLiteral("Für Absturztests: abbrechen, sobald dieser Aufruf ankommt (ID = "
                       "Dispatch-Id der Buchungsschnittstelle, \"Booking.ID\" oder "
                       "\"Document.ID\")."),
        QStringLiteral("ID"));
    const QCommandLineOption stopOnCallOption(
        QStringLiteral("stop-on-call"),
        QStringLiteral("Für Hängetests: anhalten (SIGSTOP), sobald dieser Aufruf ankommt, und "
                       "ihn nach SIGCONT ausführen (ID wie bei --kill-on-call)."),
        QStringLiteral("ID"));
    parser.addOptions({booksOption, dataOption, listOption, checkOption, killOption,
                       killOnCallOption, stopOnCallOption});
    parser.process(app);

    const QString dataFolder =
        parser.isSet(dataOption) ? parser.value(dataOption) : DefaultDataFolder();
    if (parser.isSet(listOption))
        return ListBookings(dataFolder);
    if (parser.isSet(checkOption))
        return CheckData(dataFolder);
    if (!parser.isSet(booksOption)) {
        Print(stderr, QStringLiteral("Bitte die Buchhaltungsdatei mit --books angeben.\n"));
        return kExitUsage;
    }
    if (parser.isSet(killOnCallOption) && parser.isSet(stopOnCallOption)) {
        Print(stderr, QStringLiteral("--kill-on-call und --stop-on-call schließen sich aus.\n"));
        return kExitUsage;
    }
    std::optional<fibulon::CallFault> fault;
    for (const auto& [option, action] :
         {std::pair{&killOnCallOption, fibulon::CallFault::Action::Kill},
          std::pair{&stopOnCallOption, fibulon::CallFault::Action::Stop}}) {
        if (!parser.isSet(*option))
            continue;
        fault = fibulon::CallFault::Parse(action, parser.value(*option));
        if (!fault) {
            Print(stderr, QStringLiteral("--%1 erwartet eine Dispatch-Id, \"Booking.ID\" oder "
                                         "\"Document.ID\".\n")
                              .arg(option->names().constFirst()));
            return kExitUsage;
        }
    }
    return Serve(parser.value(booksOption), dataFolder, parser.isSet(killOption), fault);
}
