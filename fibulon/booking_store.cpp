#include "booking_store.h"

#include "batch_booking.h"

#include <QDateTime>
#include <QDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <unordered_map>

namespace fibulon {
namespace {

// A prepared statement that finalizes itself. Every value from outside goes in
// through bound parameters.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    void Bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    // SQLITE_ROW or SQLITE_DONE when all went well.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    // Ready for the next set of values: a statement run once per line is
    // prepared once per booking.
    void Reset() {
        if (!m_stmt)
            return;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    qint64 Int(int column) { return sqlite3_column_int64(m_stmt, column); }
    QByteArrayView View(int column) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray Bytes(int column) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    QString Text(int column) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Rolls back unless committed, so that every early return leaves nothing.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) {
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool IsOpen() const { return m_open; }
    bool Commit() {
        if (!m_open)
            return false;
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS document_circles("
    "  name TEXT PRIMARY KEY, next_number INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bookings("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, document_circle TEXT NOT NULL,"
    "  document_number INTEGER NOT NULL, line_count INTEGER NOT NULL,"
    "  text TEXT NOT NULL, stored_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS booking_lines("
    "  booking_id INTEGER NOT NULL REFERENCES bookings(id), line_number INTEGER NOT NULL,"
    "  account INTEGER NOT NULL, amount_cents INTEGER NOT NULL, text TEXT NOT NULL,"
    "  booking_date INTEGER NOT NULL DEFAULT 0, tax_rate INTEGER NOT NULL DEFAULT 0,"
    "  country TEXT NOT NULL DEFAULT '', origin TEXT NOT NULL DEFAULT '',"
    "  buyer_vat_id TEXT NOT NULL DEFAULT '',"
    "  original_cents INTEGER NOT NULL DEFAULT 0, original_currency TEXT NOT NULL DEFAULT '',"
    "  rate_digits INTEGER NOT NULL DEFAULT 0, rate_decimals INTEGER NOT NULL DEFAULT 0,"
    "  PRIMARY KEY(booking_id, line_number));"
    "CREATE TABLE IF NOT EXISTS properties(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    // A document number is looked up before every booking is stored.
    "CREATE INDEX IF NOT EXISTS bookings_by_number ON bookings(document_number);";

// The columns that let the VAT preview group the lines in SQL: the booking
// date as yyyymmdd, an OSS line's rate in hundredths and its country.
const char kLineTaxColumns[] =
    "ALTER TABLE booking_lines ADD COLUMN booking_date INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE booking_lines ADD COLUMN tax_rate INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE booking_lines ADD COLUMN country TEXT NOT NULL DEFAULT '';";

// An OSS line's country of origin (empty: Germany). Lines stored before
// the field existed have none, so the column needs no filling of its own.
const char kOriginColumn[] = "ALTER TABLE booking_lines ADD COLUMN origin TEXT NOT NULL DEFAULT ''";

// An intra-EU business sale's buyer VAT id. Before the field existed it had
// to be empty, so older lines need no filling either.
const char kBuyerVatIdColumn[] =
    "ALTER TABLE booking_lines ADD COLUMN buyer_vat_id TEXT NOT NULL DEFAULT ''";

// Fields 15-17 of a line converted from another currency: the original in
// cents, its currency, and the rate as the digits it was written with and
// their decimals, so that the export reads it back without parsing. A data
// folder from before the fields may hold such lines already (the texts
// carried them first): the columns are filled from the texts when added.
const char kForeignColumns[] =
    "ALTER TABLE booking_lines ADD COLUMN original_cents INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE booking_lines ADD COLUMN original_currency TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE booking_lines ADD COLUMN rate_digits INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE booking_lines ADD COLUMN rate_decimals INTEGER NOT NULL DEFAULT 0;";

// The line columns ForEachLine reads; a data folder of an older fibulon,
// read only, lacks the newer ones: its lines are all from before the fields.
// (Without the foreign columns the export reads the texts instead.)
QByteArray LineSelect(bool hasOrigin, bool hasBuyerVatId, bool hasForeign) {
    return QByteArray("SELECT booking_id, account, amount_cents, text, tax_rate, country, ") +
           (hasOrigin ? "origin" : "''") + ", " + (hasBuyerVatId ? "buyer_vat_id" : "''") + ", " +
           (hasForeign ? "original_cents, original_currency, rate_digits, rate_decimals"
                       : "0, '', 0, 0") +
           " FROM booking_lines WHERE line_number > 1 AND booking_date >= ? AND "
           "booking_date <= ? ORDER BY rowid";
}

// Few lines carry a buyer VAT id: the others keep their empty string.
void ReadBuyerVatId(QByteArrayView bytes, LineTax& tax) {
    if (!bytes.isEmpty())
        tax.buyerVatId = QString::fromUtf8(bytes);
    else if (!tax.buyerVatId.isEmpty())
        tax.buyerVatId.clear();
}

// A converted line's fields; the currency's string is made again only when
// it changes.
void ReadForeign(qint64 originalCents, QByteArrayView currency, qint64 rateDigits,
                 qint64 rateDecimals, LineForeign& foreign) {
    foreign.originalCents = originalCents;
    if (foreign.currency != QLatin1String(currency.data(), currency.size()))
        foreign.currency = QString::fromUtf8(currency);
    foreign.rateDigits = rateDigits;
    foreign.rateDecimals = static_cast<int>(rateDecimals);
}

qint64 DateNumber(QDate date) {
    return date.year() * 10000LL + date.month() * 100 + date.day();
}

} // namespace

BookingStore::BookingStore() = default;

BookingStore::~BookingStore() {
    m_checkpointer.Stop();
    // Statements first: a connection with statements left does not close.
    m_lineStatements.reset();
    m_numberLookup.reset();
    sqlite3_close(m_db);
}

bool BookingStore::Execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// SQLite counts its memory under one lock for the whole process by default;
// the checkpointer's thread and the main thread would then queue for it on
// every allocation (a long booking makes thousands). fibulon never asks for
// those counts. Set before SQLite starts; a later call is refused, harmlessly.
void StopMemoryStatistics() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Status BookingStore::Open(const QString& dataFolder, Mode mode) {
    StopMemoryStatistics();
    m_path = QDir(dataFolder).filePath(QString::fromLatin1(kFileName));
    const bool create = mode == Mode::Create;
    if (create && !QDir().mkpath(dataFolder))
        return Failure{
            QStringLiteral("Der Datenordner '%1' kann nicht angelegt werden.").arg(dataFolder)};
    // Only fibulon's main thread uses the connection, so SQLite need not
    // lock it for every call (a long booking makes thousands).
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return Failure{QStringLiteral("Die Datenbank '%1' kann nicht geöffnet werden: %2")
                           .arg(m_path, reason)};
    }
    sqlite3_busy_timeout(m_db, 5000);
    return create ? PrepareForWriting() : Status();
}

// Schema, pragmas and the columns of this version, for a database fibulon
// books into.
Status BookingStore::PrepareForWriting() {
    // WAL with a sync at every commit: a booking is on disk when fibulon
    // answers, and a crash rolls any unfinished transaction back.
    if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL") ||
        !Execute("PRAGMA foreign_keys=ON") || !Execute(kSchema))
        return Failure{QStringLiteral("Die Datenbank '%1' ist nicht lesbar: %2")
                           .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db)))};
    // The origin first: filling the other columns from the texts fills it too.
    if ((!HasOriginColumn() && !Execute(kOriginColumn)) ||
        (!HasBuyerVatIdColumn() && !Execute(kBuyerVatIdColumn)) ||
        (!HasLineTaxColumns() && !AddLineTaxColumns()) ||
        (!HasForeignColumns() && !AddForeignColumns()))
        return Failure{
            QStringLiteral("Die Datenbank '%1' kann nicht auf den Stand dieser fibulon-Version "
                           "gebracht werden: %2")
                .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db)))};
    m_checkpointer.Start(m_db, m_path);
    return {};
}

bool BookingStore::HasLineTaxColumns() {
    Statement columns(m_db, "SELECT COUNT(*) FROM pragma_table_info('booking_lines') "
                            "WHERE name = 'tax_rate'");
    return columns.Step() == SQLITE_ROW && columns.Int(0) == 1;
}

bool BookingStore::HasBuyerVatIdColumn() {
    Statement columns(m_db, "SELECT COUNT(*) FROM pragma_table_info('booking_lines') "
                            "WHERE name = 'buyer_vat_id'");
    return columns.Step() == SQLITE_ROW && columns.Int(0) == 1;
}

bool BookingStore::HasOriginColumn() {
    Statement columns(m_db, "SELECT COUNT(*) FROM pragma_table_info('booking_lines') "
                            "WHERE name = 'origin'");
    return columns.Step() == SQLITE_ROW && columns.Int(0) == 1;
}

bool BookingStore::HasForeignColumns() {
    Statement columns(m_db, "SELECT COUNT(*) FROM pragma_table_info('booking_lines') "
                            "WHERE name = 'original_currency'");
    return columns.Step() == SQLITE_ROW && columns.Int(0) == 1;
}

// Added and filled from the stored texts in one transaction, as the tax
// columns below; only converted lines are written.
bool BookingStore::AddForeignColumns() {
    Transaction transaction(m_db);
    if (!transaction.IsOpen() || !Execute(kForeignColumns))
        return false;
    Statement update(m_db, "UPDATE booking_lines SET original_cents = ?, original_currency = ?, "
                           "rate_digits = ?, rate_decimals = ? WHERE booking_id = ? AND "
                           "line_number = ?");
    for (const StoredBooking& stored : Bookings()) {
        const auto booking = ReadBatchBooking(stored.id, stored.text);
        if (!booking)
            continue;
        for (qsizetype i = 0; i < booking->lines.size(); ++i) {
            const LineForeign& foreign = booking->lines.at(i).foreign;
            if (!foreign.IsSet())
                continue;
            update.Reset();
            update.Bind(1, foreign.originalCents);
            update.Bind(2, foreign.currency);
            update.Bind(3, foreign.rateDigits);
            update.Bind(4, static_cast<qint64>(foreign.rateDecimals));
            update.Bind(5, stored.id);
            update.Bind(6, static_cast<qint64>(i + 2));
            if (update.Step() != SQLITE_DONE)
                return false;
        }
    }
    return transaction.Commit();
}

// A data folder from before the columns: they are added and filled from the
// stored texts in one transaction, so that a crash leaves the old state.
bool BookingStore::AddLineTaxColumns() {
    Transaction transaction(m_db);
    if (!transaction.IsOpen() || !Execute(kLineTaxColumns))
        return false;
    Statement update(m_db, "UPDATE booking_lines SET booking_date = ?, tax_rate = ?, country = ?, "
                           "origin = ? WHERE booking_id = ? AND line_number = ?");
    for (const StoredBooking& stored : Bookings()) {
        // A text changed by hand stays without them, as the preview reads it.
        const auto booking = ReadBatchBooking(stored.id, stored.text);
        if (!booking)
            continue;
        for (qsizetype i = -1; i < booking->lines.size(); ++i) {
            const LineTax tax = i < 0 ? LineTax{} : booking->lines.at(i).tax;
            update.Reset();
            update.Bind(1, DateNumber(booking->bookingDate));
            update.Bind(2, static_cast<qint64>(tax.rateHundredths));
            update.Bind(3, tax.country);
            update.Bind(4, tax.origin);
            update.Bind(5, stored.id);
            update.Bind(6, static_cast<qint64>(i + 2));
            if (update.Step() != SQLITE_DONE)
                return false;
        }
    }
    return transaction.Commit();
}

QList<std::pair<qint64, QString>> BookingStore::HeaderLines() {
    // Only the first line of each text: a booking of a thousand lines is not
    // read whole for it.
    QList<std::pair<qint64, QString>> result;
    Statement select(m_db, "SELECT id, substr(text, 1, instr(text || char(10), char(10)) - 1) "
                           "FROM bookings ORDER BY id");
    while (select.Step() == SQLITE_ROW)
        result.append({select.Int(0), select.Text(1)});
    return result;
}

bool BookingStore::ForEachLine(QDate from, QDate to,
                               const std::function<bool(const LineRow&)>& line) {
    // Lines are inserted booking by booking in the order of their numbers,
    // and a rowid is never smaller than one before it: rowid order is the
    // order of the batch, without the cost of reading the primary key's index.
    // A data folder of an older fibulon, read only, has no origin column:
    // its lines are all from before the field.
    Statement select(
        m_db,
        LineSelect(HasOriginColumn(), HasBuyerVatIdColumn(), HasForeignColumns()).constData());
    select.Bind(1, DateNumber(from));
    select.Bind(2, DateNumber(to));
    LineRow row;
    // The few countries of a batch, each made a string once.
    QList<std::pair<QByteArray, QString>> countries;
    const auto country = [&countries](QByteArrayView code) -> const QString& {
        for (const auto& [bytes, text] : countries) {
            if (bytes == code)
                return text;
        }
        countries.append({code.toByteArray(), QString::fromUtf8(code)});
        return countries.constLast().second;
    };
    int result = SQLITE_ROW;
    while ((result = select.Step()) == SQLITE_ROW) {
        row.bookingId = select.Int(0);
        row.account = static_cast<qint32>(select.Int(1));
        row.amountCents = select.Int(2);
        row.text = select.View(3);
        row.tax.rateHundredths = static_cast<qint32>(select.Int(4));
        row.tax.country = country(select.View(5));
        // Only an OSS line has an origin: most lines skip the look-up.
        if (row.tax.rateHundredths != 0)
            row.tax.origin = country(select.View(6));
        else if (!row.tax.origin.isEmpty())
            row.tax.origin.clear();
        ReadBuyerVatId(select.View(7), row.tax);
        // Few lines are converted: the others read no more than the empty currency.
        if (const QByteArrayView currency = select.View(9); !currency.isEmpty())
            ReadForeign(select.Int(8), currency, select.Int(10), select.Int(11), row.foreign);
        else if (row.foreign.IsSet())
            row.foreign = LineForeign{};
        if (!line(row))
            return false;
    }
    return result == SQLITE_DONE;
}

bool BookingStore::ForEachLineGroup(
    QDate from, QDate to,
    const std::function<void(qint32, const LineTax&, qint64, qint64)>& group) {
    // Lines with the same account, tax fields and amount have the same VAT to
    // the cent, so each group is split once and counted as often as it
    // occurs. The groups are counted in a hash table while the lines are
    // read: a GROUP BY in SQL sorts all lines first, which takes longer than
    // reading them.
    struct Key {
        qint64 amountCents;
        qint32 account;
        qint32 rate;
        QByteArray country;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return qHashMulti(0, key.amountCents, key.account, key.rate, key.country);
        }
    };
    std::unordered_map<Key, qint64, KeyHash> counts;
    Statement select(m_db, "SELECT account, tax_rate, country, amount_cents FROM booking_lines "
                           "WHERE line_number > 1 AND booking_date >= ? AND booking_date <= ?");
    select.Bind(1, DateNumber(from));
    select.Bind(2, DateNumber(to));
    int result = SQLITE_ROW;
    Key key;
    while ((result = select.Step()) == SQLITE_ROW) {
        key.account = static_cast<qint32>(select.Int(0));
        key.rate = static_cast<qint32>(select.Int(1));
        key.country = select.Bytes(2);
        key.amountCents = select.Int(3);
        ++counts[key];
    }
    if (result != SQLITE_DONE)
        return false;
    for (const auto& [line, count] : counts)
        group(line.account,
              LineTax{line.rate, QString::fromUtf8(line.country), QString(), QString()},
              line.amountCents, count);
    return true;
}

bool BookingStore::AddDocumentCircles(const QList<DocumentCircle>& circles) {
    Transaction transaction(m_db);
    if (!transaction.IsOpen())
        return false;
    const auto add = [this](const QString& name, qint64 first) {
        Statement insert(m_db,
                         "INSERT OR IGNORE INTO document_circles(name, next_number) VALUES(?, ?)");
        insert.Bind(1, name);
        insert.Bind(2, first);
        return insert.Step() == SQLITE_DONE;
    };
    if (!add(QString(), 1))
        return false;
    for (const DocumentCircle& circle : circles) {
        if (!add(circle.name, circle.firstNumber))
            return false;
    }
    return transaction.Commit();
}

std::optional<qint32> BookingStore::NextDocumentNumber(const QString& circleKey) {
    Statement select(m_db, "SELECT next_number FROM document_circles WHERE name = ?");
    select.Bind(1, circleKey);
    if (select.Step() != SQLITE_ROW)
        return std::nullopt;
    // A number the batch holds already is never handed out again: a commit
    // that got lost after its booking was stored leaves the counter on it.
    qint64 next = select.Int(0);
    while (IsNumberTaken(circleKey, next))
        ++next;
    return static_cast<qint32>(next);
}

bool BookingStore::CommitDocumentNumber(const QString& circleKey) {
    Statement update(m_db,
                     "UPDATE document_circles SET next_number = next_number + 1 WHERE name = ?");
    update.Bind(1, circleKey);
    return update.Step() == SQLITE_DONE && sqlite3_changes(m_db) == 1;
}

// Asked before every booking and for every next number: prepared once.
struct BookingStore::NumberLookup {
    explicit NumberLookup(sqlite3* db)
        : select(db, "SELECT document_circle FROM bookings WHERE document_number = ?") {}
    Statement select;
};

bool BookingStore::IsNumberTaken(const QString& circleKey, qint64 number) {
    if (!m_numberLookup)
        m_numberLookup = std::make_unique<NumberLookup>(m_db);
    Statement& select = m_numberLookup->select;
    select.Reset();
    select.Bind(1, number);
    // The circle as written may carry blanks around its key; the few
    // bookings with this number are compared by their keys.
    bool taken = false;
    while (!taken && select.Step() == SQLITE_ROW)
        taken = DocumentCircleKey(select.Text(0)) == circleKey;
    select.Reset();
    return taken;
}

BookingStore::Stored BookingStore::StoreBooking(const CheckedBooking& booking,
                                                const QString& text) {
    using Outcome = Stored::Outcome;
    Transaction transaction(m_db);
    if (!transaction.IsOpen())
        return {};
    if (IsNumberTaken(DocumentCircleKey(booking.documentCircle), booking.documentNumber))
        return {Outcome::NumberTaken};
    Statement insert(m_db, "INSERT INTO bookings(document_circle, document_number, line_count, "
                           "text, stored_at) VALUES(?, ?, ?, ?, ?)");
    insert.Bind(1, booking.documentCircle);
    insert.Bind(2, booking.documentNumber);
    insert.Bind(3, static_cast<qint64>(booking.lines.size()));
    insert.Bind(4, text);
    insert.Bind(5, QDateTime::currentDateTime().toString(Qt::ISODate));
    if (insert.Step() != SQLITE_DONE)
        return {};
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    if (!StoreLines(id, booking) || !transaction.Commit())
        return {};
    return {Outcome::Stored, id};
}

// Many lines per statement: a payout of a thousand sales has as many lines,
// and each statement costs more than the row it inserts. Both statements are
// prepared once per run of fibulon.
struct BookingStore::LineStatements {
    static constexpr qsizetype kLinesPerStatement = 64;
    static constexpr int kColumnsPerLine = 14;

    explicit LineStatements(sqlite3* db)
        : many(db, Sql(kLinesPerStatement).constData()), one(db, Sql(1).constData()) {}

    static QByteArray Sql(qsizetype rows) {
        QByteArray text = "INSERT INTO booking_lines(booking_id, line_number, account, "
                          "amount_cents, text, booking_date, tax_rate, country, origin, "
                          "buyer_vat_id, original_cents, original_currency, rate_digits, "
                          "rate_decimals) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        for (qsizetype row = 1; row < rows; ++row)
            text += ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        return text;
    }

    Statement many;
    Statement one;
};

bool BookingStore::StoreLines(qint64 bookingId, const CheckedBooking& booking) {
    const QList<CheckedLine>& lines = booking.lines;
    const qint64 date = DateNumber(booking.bookingDate);
    if (!m_lineStatements)
        m_lineStatements = std::make_unique<LineStatements>(m_db);
    if (!m_lineStatements->many.IsValid() || !m_lineStatements->one.IsValid()) {
        m_lineStatements.reset(); // tried again with the next booking
        return false;
    }
    for (qsizetype first = 0; first < lines.size();) {
        const bool many = lines.size() - first >= LineStatements::kLinesPerStatement;
        Statement& insert = many ? m_lineStatements->many : m_lineStatements->one;
        const qsizetype rows = many ? LineStatements::kLinesPerStatement : 1;
        insert.Reset();
        for (qsizetype row = 0; row < rows; ++row) {
            const CheckedLine& line = lines.at(first + row);
            const int column = static_cast<int>(row) * LineStatements::kColumnsPerLine;
            insert.Bind(column + 1, bookingId);
            insert.Bind(column + 2, static_cast<qint64>(first + row + 1));
            insert.Bind(column + 3, static_cast<qint64>(line.account));
            insert.Bind(column + 4, line.amountCents);
            insert.Bind(column + 5, line.text);
            insert.Bind(column + 6, date);
            insert.Bind(column + 7, static_cast<qint64>(line.tax.rateHundredths));
            insert.Bind(column + 8, line.tax.country);
            insert.Bind(column + 9, line.tax.origin);
            insert.Bind(column + 10, line.tax.buyerVatId);
            insert.Bind(column + 11, line.foreign.originalCents);
            insert.Bind(column + 12, line.foreign.currency);
            insert.Bind(column + 13, line.foreign.rateDigits);
            insert.Bind(column + 14, static_cast<qint64>(line.foreign.rateDecimals));
        }
        const int result = insert.Step();
        insert.Reset();
        if (result != SQLITE_DONE)
            return false;
        if (m_killWhileStoring) {
            // Make sure the half-written booking reaches the file before dying.
            sqlite3_db_cacheflush(m_db);
            std::raise(SIGKILL);
        }
        first += rows;
    }
    return true;
}

bool BookingStore::RemoveBooking(qint64 id) {
    Transaction transaction(m_db);
    if (!transaction.IsOpen() || m_failRemoval)
        return false;
    Statement lines(m_db, "DELETE FROM booking_lines WHERE booking_id = ?");
    lines.Bind(1, id);
    Statement booking(m_db, "DELETE FROM bookings WHERE id = ?");
    booking.Bind(1, id);
    return lines.Step() == SQLITE_DONE && booking.Step() == SQLITE_DONE && transaction.Commit();
}

QString BookingStore::Identity() {
    {
        Statement insert(m_db,
                         "INSERT OR IGNORE INTO properties(name, value) VALUES('identity', ?)");
        insert.Bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (insert.Step() != SQLITE_DONE)
            return {};
    }
    Statement select(m_db, "SELECT value FROM properties WHERE name = 'identity'");
    return select.Step() == SQLITE_ROW ? select.Text(0) : QString();
}

QList<StoredBooking> BookingStore::Bookings() {
    QList<StoredBooking> result;
    Statement select(m_db, "SELECT id, document_circle, document_number, text FROM bookings "
                           "ORDER BY id");
    while (select.Step() == SQLITE_ROW)
        result.append({select.Int(0), select.Text(1), select.Int(2), select.Text(3)});
    return result;
}

QStringList BookingStore::CheckConsistency() {
    QStringList problems;
    {
        Statement integrity(m_db, "PRAGMA integrity_check");
        while (integrity.Step() == SQLITE_ROW) {
            const QString row = integrity.Text(0);
            if (row != QLatin1String("ok"))
                problems << row;
        }
    }
    // Header amount = sum of the other lines, and as many lines as the
    // booking says it has.
    Statement bookings(m_db,
                       "SELECT b.id, b.line_count, COUNT(l.line_number),"
                       "  COALESCE(SUM(CASE WHEN l.line_number = 1 THEN l.amount_cents END), 0),"
                       "  COALESCE(SUM(CASE WHEN l.line_number > 1 THEN l.amount_cents END), 0)"
                       " FROM bookings b LEFT JOIN booking_lines l ON l.booking_id = b.id"
                       " GROUP BY b.id ORDER BY b.id");
    while (bookings.Step() == SQLITE_ROW) {
        const qint64 id = bookings.Int(0);
        if (bookings.Int(1) != bookings.Int(2))
            problems << QStringLiteral("Buchung %1: %2 von %3 Zeilen gespeichert")
                            .arg(id)
                            .arg(bookings.Int(2))
                            .arg(bookings.Int(1));
        else if (bookings.Int(3) != bookings.Int(4))
            problems << QStringLiteral("Buchung %1 ist nicht ausgeglichen").arg(id);
    }
    Statement orphans(m_db, "SELECT COUNT(*) FROM booking_lines WHERE booking_id NOT IN "
                            "(SELECT id FROM bookings)");
    if (orphans.Step() == SQLITE_ROW && orphans.Int(0) != 0)
        problems << QStringLiteral("%1 Buchungszeilen ohne Buchung").arg(orphans.Int(0));
    return problems;
}

} // namespace fibulon
