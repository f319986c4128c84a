#pragma once

#include "call_fault.h"
#include "journal_writer.h"
#include "result.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace fibulon {

// What fibulon is asked to do by its command line.
//
//   fibulon --books FILE [--data DIR] [--journal FILE]     serve on the bus
//   fibulon [--data DIR] --list                            print the batch
//   fibulon [--data DIR] --check                           check the database
//   fibulon [--data DIR] [--books FILE] --export-datev FILE
//           [--from TT.MM.JJJJ] [--to TT.MM.JJJJ]          write a Buchungsstapel
//   fibulon [--data DIR] --books FILE --umsatzsteuer [--csv]
//           [--from TT.MM.JJJJ] [--to TT.MM.JJJJ]          the VAT return preview
//   fibulon [--data DIR] --books FILE --oss JJJJ-QN [--csv FILE]   the OSS return
//   fibulon [--data DIR] --books FILE --zm JJJJ-MM|JJJJ-QN [--csv FILE]   the ZM
struct Options {
    QString books;      // empty when not given
    QString dataFolder; // the default folder when not given
    QString journal;    // empty: no journal
    QString exportDatev;
    QString from;
    QString to;
    QString oss;                // the quarter of --oss, empty when not asked
    QString zm;                 // the month or quarter of --zm
    QString csvFile;            // with --oss or --zm: the upload file to write
    QString kurse;              // with --oss: the ECB's eurofxref-hist.csv
    bool erneut = false;        // export bookings exported before
    bool festschreiben = false; // export with Festschreibung 1, marking them fixed
    bool list = false;
    bool umsatzsteuer = false;
    bool csv = false;
    bool check = false;
    bool killWhileStoring = false;
    std::optional<CallFault> callFault;
    JournalWriter::Fault journalFault = JournalWriter::Fault::None;

    // Reads the command line (--help ends the program there); a German
    // message when the options do not fit together.
    static Result<Options> Parse(const QCoreApplication& app);
    static QString DefaultDataFolder();
};

} // namespace fibulon
