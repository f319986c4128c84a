/*
 * Turns the command line into a checked Options value, or a German message saying which switches
 * do not fit. The work runs in a fixed order: the arguments are respelled for --csv, parsed,
 * copied into Options, checked for combinations, and last the test faults are decoded. The checks
 * read both the parser and the copied values, because only the parser tells an option left out
 * from one given with an empty value. The first failed check ends the run, so a user sees one
 * message at a time.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace fibulon {
namespace {

// Every option fibulon knows, with the text --help shows for it.
struct Switches {
    // An option with a third argument takes a value, one without it is a plain switch. The parser
    // goes by that alone when it decides whether the next argument belongs to the option.
    QCommandLineOption books{QStringLiteral("books"), QStringLiteral("Buchhaltungsdatei (INI)."),
                             QStringLiteral("DATEI")};
    // The default folder appears only in the help text and is not set as the option's default
    // value. ReadValues fills it in when --data is absent.
    QCommandLineOption data{
        QStringLiteral("data"),
        QStringLiteral("Datenordner (Standard: %1).").arg(Options::DefaultDataFolder()),
        QStringLiteral("ORDNER")};
    QCommandLineOption journal{
        QStringLiteral("journal"),
        QStringLiteral("Jede angenommene Buchung auch an dieses hledger-Journal anhängen."),
        QStringLiteral("DATEI")};
    QCommandLineOption list{QStringLiteral("list"),
                            QStringLiteral("Gespeicherte Buchungen ausgeben.")};
    QCommandLineOption check{QStringLiteral("check"), QStringLiteral("Datenbank prüfen.")};
    QCommandLineOption exportDatev{
        QStringLiteral("export-datev"),
        QStringLiteral("Die gespeicherten Buchungen als DATEV-Buchungsstapel in diese neue Datei "
                       "schreiben."),
        QStringLiteral("DATEI")};
    QCommandLineOption umsatzsteuer{
        QStringLiteral("umsatzsteuer"),
        QStringLiteral("Die Kennzahlen der Umsatzsteuer-Voranmeldung und die OSS-Beträge des "
                       "Zeitraums ausgeben (Vorschau; braucht --books).")};
    // Stays a switch without a value. When --oss or --zm is present, WithCsvFile renames the
    // argument before the parser sees it, so this option is then not set.
    QCommandLineOption csv{
        QStringLiteral("csv"),
        QStringLiteral("Mit --umsatzsteuer: als CSV (Kennzahl;Bezeichnung;Betrag).")};
    QCommandLineOption from{
        QStringLiteral("from"),
        QStringLiteral("Erster Buchungstag der Ausgabe (Standard: 1. Januar des Buchungsjahres)."),
        QStringLiteral("TT.MM.JJJJ")};
    QCommandLineOption to{
        QStringLiteral("to"),
        QStringLiteral(
            "Letzter Buchungstag der Ausgabe (Standard: 31. Dezember desselben Jahres)."),
        QStringLiteral("TT.MM.JJJJ")};
    QCommandLineOption oss{
        QStringLiteral("oss"),
        QStringLiteral("Die OSS-Meldung (EU-Regelung) des Quartals ausgeben (braucht --books; "
                       "mit --csv DATEI auch die Importdatei für das BZSt-Portal)."),
        QStringLiteral("JJJJ-QN")};
    QCommandLineOption zm{
        QStringLiteral("zm"),
        QStringLiteral("Die Zusammenfassende Meldung des Monats oder Quartals ausgeben (braucht "
                       "--books; mit --csv DATEI auch die Importdatei für ELSTER)."),
        QStringLiteral("JJJJ-MM|JJJJ-QN")};
    // Usually reached through the renaming in WithCsvFile, which is why the messages about it
    // speak of --csv. It can also be typed directly and goes through the same checks.
    QCommandLineOption csvFile{QStringLiteral("csv-datei"),
                               QStringLiteral("Mit --oss oder --zm: die Importdatei (auch als "
                                              "--csv DATEI)."),
                               QStringLiteral("DATEI")};
    QCommandLineOption kurse{
        QStringLiteral("kurse"),
        QStringLiteral("Mit --oss: die Referenzkurse der EZB (eurofxref-hist.csv) für Zeilen in "
                       "fremder Währung."),
        QStringLiteral("DATEI")};
    QCommandLineOption erneut{
        QStringLiteral("erneut"),
        QStringLiteral(
            "Mit --export-datev: auch Buchungen ausgeben, die schon exportiert wurden.")};
    QCommandLineOption festschreiben{
        QStringLiteral("festschreiben"),
        QStringLiteral("Mit --export-datev: den Stapel mit Festschreibung 1 ausgeben und die "
                       "Buchungen als festgeschrieben vermerken.")};
    QCommandLineOption killWhileStoring{
        QStringLiteral("kill-while-storing"),
        QStringLiteral("Für Absturztests: mitten im Speichern einer Buchung abbrechen.")};
    QCommandLineOption killOnCall{
        QStringLiteral("kill-on-call"),
        QStringLiteral("Für Absturztests: abbrechen, sobald dieser Aufruf ankommt (ID = "
                       "Dispatch-Id der Buchungsschnittstelle, \"Booking.ID\" oder "
                       "\"Document.ID\")."),
        QStringLiteral("ID")};
    QCommandLineOption stopOnCall{
        QStringLiteral("stop-on-call"),
        QStringLiteral("Für Hängetests: anhalten (SIGSTOP), sobald dieser Aufruf ankommt, und "
                       "ihn nach SIGCONT ausführen (ID wie bei --kill-on-call)."),
        QStringLiteral("ID")};
    QCommandLineOption journalFault{
        QStringLiteral("journal-fault"),
        QStringLiteral("Für Absturztests des Journals, nachdem die Buchung gespeichert ist: "
                       "\"vor-dem-schreiben\" oder \"nach-dem-schreiben\" abbrechen, "
                       "\"halb-geschrieben\" einen Schreibfehler vortäuschen, \"voll\" einen "
                       "vollen Datenträger für Journal und Datenbank."),
        QStringLiteral("SCHRITT")};

    // The parser knows only what this list hands it. A new member must be added here too: isSet
    // and value on an unregistered option just print a warning and report it as not given.
    QList<QCommandLineOption> All() const {
        return {books,
                data,
                journal,
                list,
                check,
                exportDatev,
                umsatzsteuer,
                csv,
                from,
                to,
                oss,
                zm,
                csvFile,
                kurse,
                erneut,
                festschreiben,
                killWhileStoring,
                killOnCall,
                stopOnCall,
                journalFault};
    }
};

// Copies without judging: an option that was not given leaves an empty string or false, and a
// repeated one counts with its last value. The fault options are left to ReadFaults, because their
// values have to be decoded and can fail.
Options ReadValues(const QCommandLineParser& parser, const Switches& switches) {
    Options options;
    options.books = parser.value(switches.books);
    // Asks isSet rather than testing for an empty value, so only a missing --data falls back to
    // the default folder.
    options.dataFolder =
        parser.isSet(switches.data) ? parser.value(switches.data) : Options::DefaultDataFolder();
    options.journal = parser.value(switches.journal);
    options.exportDatev = parser.value(switches.exportDatev);
    options.from = parser.value(switches.from);
    options.to = parser.value(switches.to);
    options.list = parser.isSet(switches.list);
    options.check = parser.isSet(switches.check);
    options.umsatzsteuer = parser.isSet(switches.umsatzsteuer);
    options.csv = parser.isSet(switches.csv);
    options.killWhileStoring = parser.isSet(switches.killWhileStoring);
    options.oss = parser.value(switches.oss);
    options.zm = parser.value(switches.zm);
    options.csvFile = parser.value(switches.csvFile);
    options.kurse = parser.value(switches.kurse);
    options.erneut = parser.isSet(switches.erneut);
    options.festschreiben = parser.isSet(switches.festschreiben);
    return options;
}

// --oss and --zm: one of them, with the books; --csv FILE and --kurse
// belong to them.
Status CheckReturns(const QCommandLineParser& parser, const Switches& switches,
                    const Options& options) {
    // Whether an option was given comes from the parser, not from its value: "--csv-datei=" is set
    // but empty and has to reach the message about the missing file name below.
    const bool oss = parser.isSet(switches.oss);
    const bool zm = parser.isSet(switches.zm);
    if (oss && zm)
        return Failure{QStringLiteral("--oss und --zm bitte einzeln aufrufen.")};
    // At most one of the two is set from here on, so the message can name the right one by looking
    // at oss alone.
    if ((oss || zm) && options.books.isEmpty())
        return Failure{QStringLiteral("--%1 braucht die Buchhaltungsdatei (--books): sie nennt "
                                      "die Steuerart jedes Kontos.")
                           .arg(oss ? QStringLiteral("oss") : QStringLiteral("zm"))};
    // This comes before the test for an empty name, so a file option without a return is reported
    // as misplaced even when its name is empty too.
    if (parser.isSet(switches.csvFile) && !oss && !zm)
        return Failure{QStringLiteral("--csv DATEI gilt nur zusammen mit --oss oder --zm.")};
    if (parser.isSet(switches.csvFile) && options.csvFile.isEmpty())
        return Failure{QStringLiteral("--csv erwartet einen Dateinamen.")};
    if (parser.isSet(switches.kurse) && !oss)
        return Failure{QStringLiteral("--kurse gilt nur zusammen mit --oss.")};
    // Both change how an export is done and have no meaning without one, so they are refused
    // rather than silently ignored.
    if ((options.erneut || options.festschreiben) && !parser.isSet(switches.exportDatev))
        return Failure{QStringLiteral("--erneut und --festschreiben gelten nur zusammen mit "
                                      "--export-datev.")};
    return {};
}

// With --oss or --zm, "--csv FILE" names the upload file; with
// --umsatzsteuer --csv stays a switch. The parser knows an option either
// with or without a value, so the first spelling becomes --csv-datei.
QStringList WithCsvFile(QStringList arguments) {
    // Matches both spellings the parser accepts, "--oss 2026-Q3" and "--oss=2026-Q3".
    const auto isReturn = [](const QString& a) {
        return a == u"--oss" || a == u"--zm" || a.startsWith(u"--oss=") || a.startsWith(u"--zm=");
    };
    // The whole line is searched before anything is renamed, so the order does not matter: --csv
    // may stand before or after --oss.
    if (std::none_of(arguments.cbegin(), arguments.cend(), isReturn))
        return arguments;
    for (QString& argument : arguments) {
        // Only the five characters of "--csv" are exchanged, so "--csv=a.csv" becomes
        // "--csv-datei=a.csv" and keeps its value. An exact match leaves the file name in the next
        // argument, where the parser picks it up. "--csv-datei" itself matches neither test and
        // stays as it is.
        if (argument == u"--csv")
            argument = QStringLiteral("--csv-datei");
        else if (argument.startsWith(u"--csv="))
            argument.replace(0, 5, QStringLiteral("--csv-datei"));
    }
    return arguments;
}

// The options that only make sense together with others, and those that
// need a value.
Status CheckCombinations(const QCommandLineParser& parser, const Switches& switches,
                         const Options& options) {
    // The two dates limit the bookings of an export or of the VAT preview. The returns take their
    // period from the value of --oss or --zm instead, so a date range is refused there.
    if ((parser.isSet(switches.from) || parser.isSet(switches.to)) &&
        !parser.isSet(switches.exportDatev) && !options.umsatzsteuer)
        return Failure{QStringLiteral("--from und --to gelten nur zusammen mit --export-datev "
                                      "oder --umsatzsteuer.")};
    // With --oss or --zm the argument has already become --csv-datei, so this catches a bare --csv
    // on a line without either of them.
    if (options.csv && !options.umsatzsteuer)
        return Failure{QStringLiteral("--csv gilt nur zusammen mit --umsatzsteuer, --oss oder "
                                      "--zm.")};
    // A Status tests true on success, so the negation picks out the failure, which is passed on
    // unchanged.
    if (const Status returns = CheckReturns(parser, switches, options); !returns)
        return returns;
    if (options.umsatzsteuer && options.books.isEmpty())
        return Failure{QStringLiteral("--umsatzsteuer braucht die Buchhaltungsdatei (--books): "
                                      "sie nennt die Steuerart jedes Kontos.")};
    // An empty name would look the same as an option not given once only the Options value is
    // left, so it has to be caught here.
    if (parser.isSet(switches.exportDatev) && options.exportDatev.isEmpty())
        return Failure{QStringLiteral("--export-datev erwartet einen Dateinamen.")};
    if (parser.isSet(switches.journal) && options.journal.isEmpty())
        return Failure{QStringLiteral("--journal erwartet einen Dateinamen.")};
    // Both are stored in the one callFault field; without this check the one read last in
    // ReadFaults would replace the other.
    if (parser.isSet(switches.killOnCall) && parser.isSet(switches.stopOnCall))
        return Failure{QStringLiteral("--kill-on-call und --stop-on-call schließen sich aus.")};
    return {};
}

// --kill-on-call, --stop-on-call and --journal-fault: the faults of the
// crash and hang tests.
Status ReadFaults(const QCommandLineParser& parser, const Switches& switches, Options& options) {
    // Pairs each option with the action it stands for, so both share one decoding and one message.
    // CheckCombinations has already made sure that at most one of them is set.
    for (const auto& [option, action] :
         {std::pair{&switches.killOnCall, CallFault::Action::Kill},
          std::pair{&switches.stopOnCall, CallFault::Action::Stop}}) {
        if (!parser.isSet(*option))
            continue;
        // An empty optional after decoding means the text was no usable id. For an option not
        // given the loop never gets here, and callFault stays empty without being an error.
        options.callFault = CallFault::Parse(action, parser.value(*option));
        if (!options.callFault)
            return Failure{QStringLiteral("--%1 erwartet eine Dispatch-Id, \"Booking.ID\" oder "
                                          "\"Document.ID\".")
                               .arg(option->names().constFirst())};
    }
    // Returning here keeps the field's initial value, Fault::None.
    if (!parser.isSet(switches.journalFault))
        return {};
    // Decoded into a local first, so options changes only when the step's name is known.
    const auto fault = JournalWriter::ParseFault(parser.value(switches.journalFault));
    if (!fault)
        return Failure{QStringLiteral("--journal-fault erwartet \"vor-dem-schreiben\", "
                                      "\"nach-dem-schreiben\", \"halb-geschrieben\" oder "
                                      "\"voll\".")};
    options.journalFault = *fault;
    return {};
}

} // namespace

QString Options::DefaultDataFolder() {
    // GenericDataLocation is shared by all programs and carries no application name, so the
    // program's own folder is appended here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("fibulon"));
}

Result<Options> Options::Parse(const QCoreApplication& app) {
    const Switches switches;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stellvertreter des Buchhaltungsprogramms Fibulon auf dem Sitzungsbus."));
    parser.addHelpOption();
    parser.addOptions(switches.All());
    // The arguments come from a static function that needs a living QCoreApplication. The
    // parameter is there to make the caller have one; its value is not used.
    Q_UNUSED(app);
    // On --help, an unknown option or a missing value, process prints its text and ends the
    // program. The code below therefore runs only for a line the parser accepted, and only the
    // rules between options are left to check.
    parser.process(WithCsvFile(QCoreApplication::arguments()));

    // Has to come before the checks, which read the copied values as well as the parser.
    Options options = ReadValues(parser, switches);
    if (const Status fits = CheckCombinations(parser, switches, options); !fits)
        return Failure{fits.Message()};
    if (const Status faults = ReadFaults(parser, switches, options); !faults)
        return Failure{faults.Message()};
    return options;
}

} // namespace fibulon
