#pragma once

#include "batch_booking.h"
#include "books.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QString>

#include <functional>

namespace fibulon {

// The text of fibulon's hledger journal (hledger 1.25 checks it with
// `check -s`; ledger 3.3 reads it with --decimal-comma).
//
// Texts keep every character, but a few would change what hledger reads, so
// they are written with a backslash, and only these forms occur:
//   \\  a backslash          \n  a line feed         \r  a carriage return
//   \t  a tab                \xHH  the character U+00HH   \uHHHH  U+HHHH
// \xHH (\uHHHH above U+00FF) stands for every other control character and, where hledger would
// misread them: ';' in the description (it starts a comment), '[' in a
// comment (a posting date), ':' in a comment right after a character other
// than a blank (a tag), ',' in a tag value (it ends the value), ')' in the
// code, and a blank (any Unicode space) at the start or end of a text
// (hledger trims it).
//
// The journal declares no commodity: a commodity directive is global in
// hledger and would change how a journal that includes this one reads its
// own amounts. Its "decimal-mark ," holds for this file only.
//
// A line on an account with a taxable tax kind is written as its net posting
// and the VAT posting(s), each with the tags "steuersatz" and, for OSS,
// "land". Each transaction tells in its tag "posten" how many postings it
// has, so that one cut short by a crash is known.
// Everything else, '"' and '#' included, stands as it is.

// The first line of every journal fibulon writes: how it knows its own file.
inline constexpr char kJournalFirstLine[] = "; fibulon-Journal";

enum class JournalPlace { Description, Comment, TagValue, Code };

QString EscapeJournalText(const QString& text, JournalPlace place);
// The inverse of EscapeJournalText for any place.
QString UnescapeJournalText(const QString& text);

// "<number> <name>" with the name's blank runs made single blanks (two
// blanks would end an account name in a posting).
QString JournalAccountName(const Account& account);
// The hledger account type: C financial account, L output VAT account, A
// input VAT account, R revenue (class 0 and the books' income accounts), X
// other result account, A anything else.
QChar JournalAccountType(const Account& account, const Books& books);

// Comment, decimal mark and tag declarations of a new journal that continues
// the batch of this identity.
QString JournalHeader(const QString& batchIdentity);
// "account NAME" with its type on the next line (ledger 3.3 refuses a
// comment on the same line).
QString AccountDeclaration(const QString& name, QChar type);
// One transaction, starting with an empty line. accountName gives the
// declared name of an account number; books (may be null: no tax split) the
// tax kinds of the accounts.
QString TransactionText(const BatchBooking& booking, const QString& currency,
                        const std::function<QString(qint32)>& accountName, const Books* books);

// What fibulon finds in a journal it wrote before appending to it again.
// Every line after the header is one it writes: blank lines, account
// declarations with their type, and transactions with its tags ("buchung",
// and "posten" with the number of postings since that tag came in). The
// only thing it repairs is its own last write cut short by a crash: a last
// line without its line feed that starts like a line of its own, or a last
// transaction or declaration with fewer lines than it writes, and zeros at
// the very end (a power cut in the middle of a write). Anything else
// (a transaction without the tag "buchung", one with more postings than it
// says, a line of another form, any of these followed by more text) is
// foreign, and fibulon leaves the whole file as it is.
struct JournalShape {
    qsizetype completeLength = 0; // the bytes before the torn tail: all when none
    qsizetype foreignLine = 0;    // the first foreign line, counted from 1; 0 when none
    QString foreignText;          // that line, for a message
};
JournalShape InspectJournal(const QByteArray& bytes);

// What a journal holds, as far as fibulon needs to know to go on appending.
struct JournalScan {
    bool ours = false;               // starts with kJournalFirstLine
    QString batchIdentity;           // of the batch it continues; empty when not given
    QSet<qint64> bookingIds;         // the "buchung" tags of its transactions
    QHash<qint32, QString> accounts; // declared account names by number
};
JournalScan ScanJournal(QIODevice& journal);

} // namespace fibulon
