#include "journal_writer.h"

#include "file_error.h"
#include "journal_format.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fibulon {
namespace {

QString CannotWrite(const QString& path, int error) {
    return QStringLiteral("Das Journal '%1' kann nicht geschrieben werden: %2.")
        .arg(path, FileErrorReason(error));
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A journal that is missing is created empty; its folder must exist.
Status CreateIfMissing(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return {};
        return Failure{CannotWrite(path, errno)};
    }
    ::close(fd);
    // The new name must survive a crash as well as what is written into it.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace

JournalWriter::~JournalWriter() {
    m_sync.Stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<JournalWriter::Fault> JournalWriter::ParseFault(const QString& text) {
    if (text == QLatin1String("vor-dem-schreiben"))
        return Fault::KillBeforeWrite;
    if (text == QLatin1String("nach-dem-schreiben"))
        return Fault::KillAfterWrite;
    if (text == QLatin1String("halb-geschrieben"))
        return Fault::FailHalfway;
    if (text == QLatin1String("voll"))
        return Fault::DiskFull;
    return std::nullopt;
}

Status JournalWriter::Open(const QString& path, const Books& books, const QString& batchIdentity) {
    m_path = path;
    m_books = &books;
    qint64 size = 0;
    if (const Status opened = OpenFile(&size); !opened)
        return opened;
    QString block;
    if (size == 0) {
        block = JournalHeader(batchIdentity);
    } else if (const Status read = ReadExisting(batchIdentity); !read) {
        return read;
    }
    block += NewAccountDeclarations(books, size == 0);
    if (block.isEmpty())
        return {};
    const Status written = WriteBlock(block, Sync::Now);
    if (!written)
        m_accounts.clear();
    return written;
}

// The journal made when missing; it must be a plain file that fibulon may
// write, refused now rather than at the first booking.
Status JournalWriter::OpenFile(qint64* size) {
    if (const Status created = CreateIfMissing(m_path); !created)
        return created;
    struct stat info {};
    const QByteArray name = QFile::encodeName(m_path);
    if (::stat(name.constData(), &info) != 0)
        return Failure{CannotWrite(m_path, errno)};
    if (!S_ISREG(info.st_mode))
        return Failure{QStringLiteral("Das Journal '%1' ist keine gewöhnliche Datei.").arg(m_path)};
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_sync.Stop();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0)
        return Failure{CannotWrite(m_path, errno)};
    m_sync.Start(m_fd);
    *size = info.st_size;
    return {};
}

Status JournalWriter::ReadExisting(const QString& batchIdentity) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Das Journal '%1' kann nicht gelesen werden.").arg(m_path)};
    QByteArray bytes = file.readAll();
    file.close();
    if (const Status fits = CheckWhatItHolds(bytes, batchIdentity); !fits)
        return fits;
    const JournalShape shape = InspectJournal(bytes);
    if (shape.foreignLine > 0)
        return Failure{
            QStringLiteral("Das Journal '%1' enthält in Zeile %2 Text, den fibulon nicht "
                           "geschrieben hat: \"%3\". fibulon schreibt nicht weiter in dieses "
                           "Journal und lässt es unverändert; bitte eigene Buchungen in einem "
                           "eigenen Journal führen, das dieses mit \"include\" einbindet.")
                .arg(m_path, QString::number(shape.foreignLine), shape.foreignText)};
    if (const Status cut = CutTornTail(&bytes, shape.completeLength); !cut)
        return cut;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const JournalScan whole = ScanJournal(buffer);
    m_accounts = whole.accounts;
    m_bookingIds = whole.bookingIds;
    return {};
}

// A journal of fibulon, and of this batch: its "buchung" numbers count in
// the batch it was begun from, and continuing another batch's would leave
// out or repeat bookings.
Status JournalWriter::CheckWhatItHolds(const QByteArray& bytes, const QString& batchIdentity) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const JournalScan scan = ScanJournal(buffer);
    if (!scan.ours)
        return Failure{
            QStringLiteral("Die Datei '%1' ist kein Journal von fibulon. fibulon schreibt nur in "
                           "ein eigenes Journal oder in eine leere Datei und lässt diese Datei "
                           "unverändert; bitte eine andere Datei angeben.")
                .arg(m_path)};
    if (!scan.batchIdentity.isEmpty() && scan.batchIdentity != batchIdentity)
        return Failure{
            QStringLiteral("Das Journal '%1' gehört zu einem anderen Buchungsstapel (einem "
                           "anderen Datenordner von fibulon) und bleibt unverändert; bitte eine "
                           "andere Datei angeben.")
                .arg(m_path)};
    return {};
}

// Accounts the books gained since the journal was begun are declared too.
QString JournalWriter::NewAccountDeclarations(const Books& books, bool journalEmpty) {
    QString block;
    for (const Account& account : books.Accounts()) {
        if (m_accounts.contains(account.number))
            continue;
        if (block.isEmpty() && !journalEmpty)
            block += u'\n';
        m_accounts.insert(account.number, JournalAccountName(account));
        block +=
            AccountDeclaration(JournalAccountName(account), JournalAccountType(account, books));
    }
    return block;
}

Status JournalWriter::CutTornTail(QByteArray* bytes, qsizetype complete) {
    if (complete == bytes->size())
        return {};
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, complete) != 0 || ::fdatasync(fd) != 0) {
        const Failure failure{CannotWrite(m_path, errno)};
        if (fd >= 0)
            ::close(fd);
        return failure;
    }
    ::close(fd);
    m_notice = QStringLiteral("Das Journal '%1' endete mit einer unvollständig geschriebenen "
                              "Buchung (%2 Bytes, ein Absturz beim Schreiben?). fibulon hat sie "
                              "abgeschnitten und schreibt sie aus dem Buchungsstapel neu.")
                   .arg(m_path)
                   .arg(bytes->size() - complete);
    bytes->truncate(complete);
    return {};
}

QString JournalWriter::AccountName(qint32 number, QString* declarations) {
    const auto known = m_accounts.constFind(number);
    if (known != m_accounts.cend())
        return known.value();
    // An account the books no longer have: declared by its number alone.
    Account account;
    account.number = number;
    account.accountClass = 2;
    const QString name = JournalAccountName(account);
    *declarations += u'\n' + AccountDeclaration(name, JournalAccountType(account, *m_books));
    m_accounts.insert(number, name);
    return name;
}

QString JournalWriter::BookingText(const BatchBooking& booking) {
    QString declarations;
    const QString transaction = TransactionText(
        booking, m_books->Currency(),
        [&](qint32 number) { return AccountName(number, &declarations); }, m_books);
    return declarations + transaction;
}

Status JournalWriter::CatchUp(const QList<StoredBooking>& stored) {
    // A journal with bookings the batch lacks is ahead of it (a data folder
    // restored from an older backup): the batch would hand out the same
    // numbers again for other bookings.
    QSet<qint64> batchIds;
    for (const StoredBooking& entry : stored)
        batchIds.insert(entry.id);
    QList<qint64> ahead;
    for (qint64 id : std::as_const(m_bookingIds)) {
        if (!batchIds.contains(id))
            ahead << id;
    }
    if (!ahead.isEmpty()) {
        std::sort(ahead.begin(), ahead.end());
        return Failure{
            QStringLiteral("Das Journal '%1' enthält Buchung %2, die der Buchungsstapel nicht "
                           "hat (%3 solche Buchungen; ist der Datenordner eine ältere "
                           "Sicherung?). fibulon schreibt nicht weiter in dieses Journal; "
                           "bitte den passenden Datenordner oder ein anderes Journal angeben.")
                .arg(m_path)
                .arg(ahead.constFirst())
                .arg(ahead.size())};
    }
    const QHash<qint32, QString> accountsBefore = m_accounts;
    QString block;
    QList<qint64> ids;
    for (const StoredBooking& entry : stored) {
        if (m_bookingIds.contains(entry.id))
            continue;
        const auto booking = ReadBatchBooking(entry.id, entry.text);
        if (!booking)
            return Failure{
                QStringLiteral("Buchung %1 des Buchungsstapels ist nicht lesbar und kann nicht "
                               "in das Journal '%2' übernommen werden.")
                    .arg(entry.id)
                    .arg(m_path)};
        block += BookingText(*booking);
        ids << entry.id;
    }
    if (block.isEmpty())
        return {};
    const Status written = WriteBlock(block, Sync::Now);
    if (!written) {
        m_accounts = accountsBefore;
        return written;
    }
    for (qint64 id : ids)
        m_bookingIds.insert(id);
    return {};
}

Status JournalWriter::Append(const BatchBooking& booking) {
    // What an earlier append left on the way to the disk is lost there.
    if (const int failure = m_sync.TakeFailure(); failure != 0)
        return Failure{CannotWrite(m_path, failure)};
    const QHash<qint32, QString> accountsBefore = m_accounts;
    const Status written = WriteBlock(BookingText(booking), Sync::Later, true);
    if (!written) {
        m_accounts = accountsBefore;
        return written;
    }
    m_bookingIds.insert(booking.id);
    return {};
}

// The path must still name the file fibulon opened: a journal renamed or
// replaced behind its back is not written to, and no new one is begun.
Status JournalWriter::CheckStillThere() const {
    struct stat info {};
    const QByteArray name = QFile::encodeName(m_path);
    if (::stat(name.constData(), &info) != 0 || info.st_dev != m_device || info.st_ino != m_inode)
        return Failure{QStringLiteral("Das Journal '%1' wurde ersetzt oder entfernt; fibulon "
                                      "schreibt nicht in eine fremde Datei.")
                           .arg(m_path)};
    return {};
}

Status JournalWriter::WriteBlock(const QString& block, Sync sync, bool withFault) {
    if (const Status there = CheckStillThere(); !there)
        return there;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return Failure{CannotWrite(m_path, errno)};
    const off_t before = info.st_size;
    const QByteArray bytes = block.toUtf8();
    const Fault fault = withFault ? m_fault : Fault::None;
    if (fault == Fault::KillBeforeWrite)
        std::raise(SIGKILL);
    bool written;
    int failure = 0;
    if (fault == Fault::FailHalfway || fault == Fault::DiskFull) {
        WriteAll(m_fd, bytes.constData(), static_cast<size_t>(bytes.size() / 2));
        written = false;
        failure = ENOSPC;
    } else {
        written = WriteAll(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) &&
                  (sync == Sync::Later || ::fdatasync(m_fd) == 0);
        failure = written ? 0 : errno;
    }
    if (!written) {
        // A transaction cut short would break the whole journal: take it back.
        if (::ftruncate(m_fd, before) == 0)
            ::fdatasync(m_fd);
        return Failure{CannotWrite(m_path, failure)};
    }
    if (fault == Fault::KillAfterWrite) {
        ::fdatasync(m_fd);
        std::raise(SIGKILL);
    }
    if (sync == Sync::Later)
        m_sync.Request();
    return {};
}

} // namespace fibulon
