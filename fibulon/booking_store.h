#pragma once

#include "booking_check.h"
#include "result.h"
#include "wal_checkpointer.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;

namespace fibulon {

struct StoredBooking {
    qint64 id = 0;
    QString documentCircle;
    qint64 documentNumber = 0;
    QString text; // exactly as received
};

// The state of fibulon in one SQLite database in the data folder: the next
// number of every document circle and the booking batch. Every change is one
// transaction with synchronous=FULL in WAL mode, so a process killed at any
// moment leaves each booking whole or absent and every counter at its old or
// its new value.
class BookingStore {
public:
    static constexpr char kFileName[] = "fibulon.sqlite";

    BookingStore();
    ~BookingStore();
    BookingStore(const BookingStore&) = delete;
    BookingStore& operator=(const BookingStore&) = delete;

    // Create: the folder and the database are made when missing, the schema
    // too. ReadOnly: only reads, no pragma and no table is written, so that
    // a read-only data folder can be listed and exported.
    enum class Mode { Create, ReadOnly };

    // Opens the database in dataFolder; a German message naming it when it
    // cannot be opened.
    Status Open(const QString& dataFolder, Mode mode);
    // The database file, for messages.
    const QString& Path() const { return m_path; }

    // Adds circles that the database does not know yet with their first
    // number, and the empty circle with 1; known counters stay.
    bool AddDocumentCircles(const QList<DocumentCircle>& circles);
    // The next number of a circle (by its key): its counter, or the first
    // number above it that no booking of the circle has; nothing when the
    // circle is unknown.
    std::optional<qint32> NextDocumentNumber(const QString& circleKey);
    // Moves the circle on by one; false when unknown or not written.
    bool CommitDocumentNumber(const QString& circleKey);

    // What became of a booking handed to StoreBooking.
    struct Stored {
        enum class Outcome {
            Stored,      // id is its number in the batch
            NumberTaken, // its circle has a booking with its document number: nothing stored
            Failed,      // the database did not take it: nothing stored
        };
        Outcome outcome = Outcome::Failed;
        qint64 id = 0;
    };
    // Stores the booking and all its lines in one transaction, unless its
    // document number is taken in its circle.
    Stored StoreBooking(const CheckedBooking& booking, const QString& text);
    // Takes a stored booking and its lines out again, in one transaction:
    // for a booking that could not be handed on after it was stored. False
    // when it may still be in the batch.
    bool RemoveBooking(qint64 id);
    QList<StoredBooking> Bookings();
    // The header line of every booking, in the order of their ids.
    QList<std::pair<qint64, QString>> HeaderLines();
    // One split or fee line as the database holds it; text is valid only
    // during the call.
    struct LineRow {
        qint64 bookingId = 0;
        qint32 account = 0;
        qint64 amountCents = 0;
        QByteArrayView text; // UTF-8
        LineTax tax;
        LineForeign foreign; // fields 15-17; unset on a line in the book's currency
    };
    // The split and fee lines booked from `from` to `to`, booking by booking
    // in the order they were stored. False when the database could not be
    // read to the end or line stops it.
    bool ForEachLine(QDate from, QDate to, const std::function<bool(const LineRow&)>& line);
    // Whether the lines carry their booking date and tax fields as columns: a
    // data folder from an older fibulon opened read-only does not.
    bool HasLineTaxColumns();
    // Whether the lines carry an OSS line's country of origin as a column.
    bool HasOriginColumn();
    // Whether the lines carry a buyer's VAT id as a column.
    bool HasBuyerVatIdColumn();
    // Whether the lines carry fields 15-17 (a line converted from another
    // currency) as columns: a data folder of an older fibulon opened
    // read-only may hold such lines in its texts alone.
    bool HasForeignColumns();
    // The split and fee lines booked from `from` to `to`, grouped by account,
    // tax fields and amount: group(account, tax, amountCents, count). False
    // when the database could not be read to the end.
    bool ForEachLineGroup(QDate from, QDate to,
                          const std::function<void(qint32, const LineTax&, qint64, qint64)>& group);
    // A name of this batch that no other batch has, made at its first use:
    // the journal carries it, so that a journal is never continued from
    // another batch. Empty when it cannot be read or stored.
    QString Identity();
    // Problems found in the database: integrity, bookings whose lines are
    // incomplete or do not balance. Empty when all is well.
    QStringList CheckConsistency();

    // For crash tests: the process kills itself with SIGKILL in the middle of
    // storing a booking, after its first lines are written.
    void SetKillWhileStoring(bool kill) { m_killWhileStoring = kill; }
    // For the full-disk test: RemoveBooking fails as it would on a full
    // filesystem, and the booking stays.
    void SetFailRemoval(bool fail) { m_failRemoval = fail; }

private:
    bool Execute(const char* sql);
    // The lines of a booking, inside the transaction that stores it.
    bool StoreLines(qint64 bookingId, const CheckedBooking& booking);
    bool AddLineTaxColumns();
    bool AddForeignColumns();
    Status PrepareForWriting();
    // Whether a booking of this circle (by its key) has this number.
    bool IsNumberTaken(const QString& circleKey, qint64 number);

    struct LineStatements;
    struct NumberLookup;

    sqlite3* m_db = nullptr;
    std::unique_ptr<LineStatements> m_lineStatements;
    std::unique_ptr<NumberLookup> m_numberLookup;
    WalCheckpointer m_checkpointer;
    bool m_killWhileStoring = false;
    bool m_failRemoval = false;
    QString m_path;
};

} // namespace fibulon
