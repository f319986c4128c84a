#include "export_register.h"

#include "file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fibulon {
namespace {

constexpr char kKind[] = "DATEV";
constexpr int kFieldCount = 8;

QString PathIn(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QString::fromLatin1(ExportRegister::kFileName));
}

bool IsHex(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<ExportRecord> ParseLine(QByteArrayView line) {
    const QList<QByteArray> fields = line.toByteArray().split('\t');
    if (fields.size() != kFieldCount || fields[0] != kKind)
        return std::nullopt;
    ExportRecord record;
    record.erstellt = QDateTime::fromString(QString::fromLatin1(fields[1]), Qt::ISODate);
    record.von = QDate::fromString(QString::fromLatin1(fields[2]), Qt::ISODate);
    record.bis = QDate::fromString(QString::fromLatin1(fields[3]), Qt::ISODate);
    // Only the forms fibulon writes: no fractions of a second, no other spelling.
    if (!record.erstellt.isValid() || !record.von.isValid() || !record.bis.isValid() ||
        record.erstellt.toString(Qt::ISODate).toLatin1() != fields[1] ||
        record.von.toString(Qt::ISODate).toLatin1() != fields[2] ||
        record.bis.toString(Qt::ISODate).toLatin1() != fields[3] ||
        (fields[4] != "0" && fields[4] != "1") || fields[5].size() != 64 || !IsHex(fields[5]))
        return std::nullopt;
    record.festgeschrieben = fields[4] == "1";
    record.sha256 = fields[5];
    const auto ids = ExportRegister::ParseRanges(fields[6]);
    if (!ids || fields[7].isEmpty())
        return std::nullopt;
    record.buchungen = *ids;
    record.datei = QUrl::fromPercentEncoding(fields[7]);
    return record;
}

// Syncs the folder so that a register made just now keeps its name.
void SyncFolder(const QString& folder) {
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

bool ExportRecord::Enthaelt(qint64 id) const {
    return std::any_of(buchungen.cbegin(), buchungen.cend(),
                       [id](const auto& range) { return id >= range.first && id <= range.second; });
}

QList<std::pair<qint64, qint64>> ExportRegister::Ranges(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QList<std::pair<qint64, qint64>> ranges;
    for (const qint64 id : ids) {
        if (!ranges.isEmpty() && ranges.last().second + 1 == id)
            ranges.last().second = id;
        else
            ranges.append({id, id});
    }
    return ranges;
}

QByteArray ExportRegister::FormatRanges(const QList<std::pair<qint64, qint64>>& ranges) {
    QByteArray text;
    for (const auto& [first, last] : ranges) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(first);
        if (last > first)
            text += '-' + QByteArray::number(last);
    }
    return text.isEmpty() ? QByteArray("-") : text;
}

std::optional<QList<std::pair<qint64, qint64>>> ExportRegister::ParseRanges(QByteArrayView text) {
    QList<std::pair<qint64, qint64>> ranges;
    if (text == "-")
        return ranges;
    const auto number = [](const QByteArray& digits) -> std::optional<qint64> {
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        if (!ok || value <= 0 || digits.isEmpty() || !std::isdigit(uchar(digits.front())))
            return std::nullopt;
        return value;
    };
    for (const QByteArray& part : text.toByteArray().split(',')) {
        const qsizetype dash = part.indexOf('-');
        const auto first = number(dash < 0 ? part : part.left(dash));
        const auto last = dash < 0 ? first : number(part.mid(dash + 1));
        if (!first || !last || *last < *first)
            return std::nullopt;
        ranges.append({*first, *last});
    }
    return ranges;
}

QByteArray ExportRegister::Format(const ExportRecord& record) {
    return QByteArray(kKind) + '\t' + record.erstellt.toString(Qt::ISODate).toLatin1() + '\t' +
           record.von.toString(Qt::ISODate).toLatin1() + '\t' +
           record.bis.toString(Qt::ISODate).toLatin1() + '\t' +
           (record.festgeschrieben ? "1" : "0") + '\t' + record.sha256 + '\t' +
           FormatRanges(record.buchungen) + '\t' + QUrl::toPercentEncoding(record.datei, "/") +
           '\n';
}

Result<QList<ExportRecord>> ExportRegister::Parse(const QByteArray& bytes) {
    QList<ExportRecord> records;
    qsizetype start = 0;
    int number = 0;
    // Only whole lines: what follows the last line feed was cut off.
    for (qsizetype end = bytes.indexOf('\n'); end >= 0;
         start = end + 1, end = bytes.indexOf('\n', start)) {
        ++number;
        const auto record = ParseLine(QByteArrayView(bytes).sliced(start, end - start));
        if (!record)
            return Failure{QStringLiteral("Zeile %1 des Exportverzeichnisses ist keine Zeile, die "
                                          "fibulon geschrieben hat.")
                               .arg(number)};
        records.append(*record);
    }
    return records;
}

Result<QList<ExportRecord>> ExportRegister::Load(const QString& dataFolder) {
    QFile file(PathIn(dataFolder));
    if (!file.exists())
        return QList<ExportRecord>();
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Das Exportverzeichnis '%1' ist nicht lesbar: %2.")
                           .arg(file.fileName(), file.errorString())};
    auto records = Parse(file.readAll());
    if (!records)
        return Failure{QStringLiteral("Das Exportverzeichnis '%1' ist beschädigt: %2 Es wird "
                                      "nicht verändert; bitte die Zeile prüfen.")
                           .arg(file.fileName(), records.Message())};
    return records;
}

Status ExportRegister::Append(const QString& dataFolder, const ExportRecord& record) {
    const QString path = PathIn(dataFolder);
    const bool isNew = !QFileInfo::exists(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const auto failed = [&path](int error) {
        return Failure{QStringLiteral("Das Exportverzeichnis '%1' kann nicht geschrieben werden: "
                                      "%2.")
                           .arg(path, FileErrorReason(error))};
    };
    if (fd < 0)
        return failed(errno);
    // A line cut off by a crash is dropped: it recorded no finished export.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    off_t keep = size;
    char last = '\n';
    while (keep > 0 && ::pread(fd, &last, 1, keep - 1) == 1 && last != '\n')
        --keep;
    const QByteArray line = Format(record);
    const bool written = (keep == size || ::ftruncate(fd, keep) == 0) &&
                         ::pwrite(fd, line.constData(), line.size(), keep) == line.size() &&
                         ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written)
        return failed(error);
    if (isNew)
        SyncFolder(dataFolder);
    return {};
}

QMap<qint64, const ExportRecord*> ExportRegister::LastExports(const QList<ExportRecord>& records,
                                                              const QList<qint64>& ids) {
    QMap<qint64, const ExportRecord*> last;
    for (const qint64 id : ids) {
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->Enthaelt(id)) {
                last.insert(id, &*it);
                break;
            }
        }
    }
    return last;
}

} // namespace fibulon
