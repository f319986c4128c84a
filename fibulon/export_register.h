#pragma once

#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace fibulon {

// One DATEV export as the register keeps it.
struct ExportRecord {
    QDateTime erstellt; // local time, to the second
    QDate von;
    QDate bis;
    bool festgeschrieben = false;
    QByteArray sha256;                          // of the file, lower-case hex
    QString datei;                              // the file's path as given
    QList<std::pair<qint64, qint64>> buchungen; // ids, in ranges first to last

    bool Enthaelt(qint64 id) const;
};

// The record of every DATEV export in the data folder: a small text file,
// one line per export, appended and synced to disk before fibulon says the
// export is done, so that an adviser never gets the same bookings twice
// unnoticed. A line cut off by a crash (no line feed at its end) is no
// export: the export did not finish, and the next one writes over it.
//
//   DATEV<TAB>2026-12-18T01:02:03<TAB>2026-07-01<TAB>2026-09-30<TAB>0|1<TAB>
//   <sha256 hex><TAB>1-3,7<TAB><file, percent-encoded>
class ExportRegister {
public:
    static constexpr char kFileName[] = "datev-exporte.txt";

    // The records of a register's bytes; a German message naming the line
    // that is not one fibulon wrote.
    static Result<QList<ExportRecord>> Parse(const QByteArray& bytes);
    static QByteArray Format(const ExportRecord& record);

    // The register of the data folder; an empty one when there is none yet.
    static Result<QList<ExportRecord>> Load(const QString& dataFolder);
    // Appends the record and syncs it to disk.
    static Status Append(const QString& dataFolder, const ExportRecord& record);

    // The last export of each of the bookings that one holds.
    static QMap<qint64, const ExportRecord*> LastExports(const QList<ExportRecord>& records,
                                                         const QList<qint64>& ids);

    // "1-3,7": booking ids in ranges ("-" for none).
    static QList<std::pair<qint64, qint64>> Ranges(QList<qint64> ids);
    static QByteArray FormatRanges(const QList<std::pair<qint64, qint64>>& ranges);
    static std::optional<QList<std::pair<qint64, qint64>>> ParseRanges(QByteArrayView text);
};

} // namespace fibulon
