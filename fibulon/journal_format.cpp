#include "journal_format.h"

#include "booking_text.h"
#include "tax_split.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace fibulon {
namespace {

const QString kBookingTag = QStringLiteral("    ; buchung: ");
const QString kPostingCountTag = QStringLiteral("    ; posten: ");
const QString kIdentityLine = QStringLiteral("; Buchungsstapel: ");

QString Hex(QChar c) {
    if (c.unicode() > 0xff)
        return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
}

// The characters hledger reads as more than text at this place. afterWord:
// the character written just before is not a blank, so a ':' here would end
// a tag name.
bool IsSpecial(QChar c, bool afterWord, JournalPlace place) {
    switch (place) {
    case JournalPlace::Description:
        return c == u';';
    case JournalPlace::TagValue:
        if (c == u',')
            return true;
        [[fallthrough]];
    case JournalPlace::Comment:
        return c == u'[' || (c == u':' && afterWord);
    case JournalPlace::Code:
        return c == u')';
    }
    return false;
}

// yyyy-mm-dd, as Qt::ISODate writes the years 1 to 9999 of the books, without
// its detour through the calendar's general formatting.
QString IsoDate(QDate date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

QString Amount(qint64 cents, const QString& currency) {
    return FormatCents(cents) + u' ' + currency;
}

// A commodity symbol of letters stands bare, any other in quotes.
QString CommoditySymbol(const QString& currency) {
    for (QChar c : currency) {
        if (!c.isLetter())
            return u'"' + QString(currency).remove(u'"') + u'"';
    }
    return currency.isEmpty() ? QStringLiteral("EUR") : currency;
}

QString Posting(const QString& account, qint64 cents, const QString& currency, const QString& text,
                const QString& tags = QString()) {
    QString line = QLatin1String("    ") + account + QLatin1String("  ") + Amount(cents, currency);
    if (!text.isEmpty())
        line += QStringLiteral("  ; ") + EscapeJournalText(text, JournalPlace::Comment);
    line += u'\n';
    if (!tags.isEmpty())
        line += QStringLiteral("        ; ") + tags + u'\n';
    return line;
}

// A line converted from another currency, as its original amount at the
// euros it booked: "    8400  -100,00 GBP @@ 117,52 EUR  ; text". hledger and
// ledger balance the transaction by the cost; the rate travels as a tag.
QString PostingWithCost(const QString& account, const BatchLine& line, const QString& symbol,
                        const QString& tags) {
    QString text = QLatin1String("    ") + account + QLatin1String("  ") +
                   Amount(-line.foreign.originalCents, CommoditySymbol(line.foreign.currency)) +
                   QLatin1String(" @@ ") + Amount(std::abs(line.amountCents), symbol);
    if (!line.text.isEmpty())
        text += QStringLiteral("  ; ") + EscapeJournalText(line.text, JournalPlace::Comment);
    text += u'\n';
    text += QStringLiteral("        ; kurs: ") + line.foreign.RateTextWithPoint();
    if (!tags.isEmpty())
        text += QStringLiteral(", ") + tags;
    text += u'\n';
    return text;
}

// "steuersatz:19" and for OSS ", land:FR". The rate's decimal mark is a
// point: a comma would end the tag's value.
QString TaxTags(const TaxSplit& split) {
    QString tags = QStringLiteral("steuersatz:") + FormatRate(split.rateHundredths, u'.');
    if (!split.country.isEmpty())
        tags += QStringLiteral(", land:") + split.country;
    return tags;
}

// An intra-EU business sale's posting names its buyer: "ustid:FR12345678901"
// (a VAT id holds neither a comma nor a blank, so it ends the tag cleanly).
QString WithBuyerVatId(const QString& tags, const LineTax& tax) {
    if (tax.buyerVatId.isEmpty())
        return tags;
    const QString tag = QStringLiteral("ustid:") + tax.buyerVatId;
    return tags.isEmpty() ? tag : tags + QStringLiteral(", ") + tag;
}

QString Tag(const char* name, const QString& value) {
    return QLatin1String("    ; ") + QLatin1String(name) + QLatin1String(": ") +
           EscapeJournalText(value, JournalPlace::TagValue) + u'\n';
}

int HexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The account number a declared name starts with, 0 when none.
qint32 LeadingNumber(const QString& name) {
    qint64 number = 0;
    for (QChar c : name) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
        if (number > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(number);
}

} // namespace

QString EscapeJournalText(const QString& text, JournalPlace place) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool edge = i == 0 || i == text.size() - 1;
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.isSpace() && edge) ||
                 IsSpecial(c, !out.isEmpty() && !out.endsWith(u' '), place))
            out += Hex(c);
        else
            out += c;
    }
    return out;
}

QString UnescapeJournalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next == u'x' && i + 3 < text.size() && HexValue(text.at(i + 2)) >= 0 &&
            HexValue(text.at(i + 3)) >= 0) {
            out += QChar(HexValue(text.at(i + 2)) * 16 + HexValue(text.at(i + 3)));
            i += 3;
            continue;
        }
        if (next == u'u' && i + 5 < text.size()) {
            int value = 0;
            for (int k = 2; k < 6 && value >= 0; ++k)
                value = HexValue(text.at(i + k)) < 0 ? -1 : value * 16 + HexValue(text.at(i + k));
            if (value >= 0) {
                out += QChar(static_cast<char16_t>(value));
                i += 5;
                continue;
            }
        }
        switch (next.unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        default:
            out += c;
            continue; // not a form fibulon writes: kept as it stands
        }
        ++i;
    }
    return out;
}

QString JournalAccountName(const Account& account) {
    QString name = account.name;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    name = name.simplified();
    return name.isEmpty() ? QString::number(account.number)
                          : QString::number(account.number) + u' ' + name;
}

QChar JournalAccountType(const Account& account, const Books& books) {
    if (account.accountKind == 5)
        return u'C';
    // VAT owed is a debt to the tax office, VAT to deduct a claim on it.
    if (books.IsOutputTaxAccount(account.number))
        return u'L';
    if (books.IsInputTaxAccount(account.number))
        return u'A';
    if (account.accountClass == 0 || books.IsIncomeAccount(account.number))
        return u'R';
    if (account.accountClass == 1)
        return u'X';
    return u'A';
}

QString JournalHeader(const QString& batchIdentity) {
    return QString::fromLatin1(kJournalFirstLine) +
           QStringLiteral(
               ": jede Buchung, die fibulon annimmt, wird hier angehängt;\n"
               "; was schon hier steht, ändert fibulon nie. Bitte nicht von Hand bearbeiten,\n"
               "; sondern mit \"include\" in das eigene Journal aufnehmen.\n"
               "%2\n"
               ";\n"
               "; Texte stehen unverändert hier, bis auf diese Schreibweisen:\n"
               ";   \\\\ Backslash, \\n Zeilenumbruch, \\r Wagenrücklauf, \\t Tabulator,\n"
               ";   \\xHH und \\uHHHH das Zeichen mit dem Code HH oder HHHH: Steuerzeichen,\n"
               ";   ein Leerraum am Anfang oder Ende, \";\" im Buchungstext, \"[\" und \":\"\n"
               ";   nach einem Zeichen in Kommentaren, \",\" in Merkmalen, \")\" im Code.\n"
               "; Die Währung deklariert das eigene Journal (\"commodity\"), das dieses\n"
               "; einbindet: eine Deklaration hier würde dessen Beträge anders lesen lassen.\n"
               "\n"
               "decimal-mark ,\n"
               "\n"
               "tag belegkreis\n"
               "tag belegnummer\n"
               "tag erfasst\n"
               "tag buchung\n"
               "tag posten\n"
               "tag steuersatz\n"
               "tag land\n"
               "\n")
               .arg(kIdentityLine + batchIdentity);
}

QString AccountDeclaration(const QString& name, QChar type) {
    return QStringLiteral("account %1\n    ; type: %2\n").arg(name, QString(type));
}

QString TransactionText(const BatchBooking& booking, const QString& currency,
                        const std::function<QString(qint32)>& accountName, const Books* books) {
    const QString symbol = CommoditySymbol(currency);
    const QString number = QString::number(booking.documentNumber);
    const QString code =
        booking.documentCircle.isEmpty()
            ? number
            : EscapeJournalText(booking.documentCircle, JournalPlace::Code) + u'-' + number;
    QString text = u'\n' + IsoDate(booking.bookingDate) + QLatin1String(" * (") + code + u')';
    if (!booking.mainText.isEmpty())
        text += u' ' + EscapeJournalText(booking.mainText, JournalPlace::Description);
    text += u'\n';
    if (!booking.documentCircle.isEmpty())
        text += Tag("belegkreis", booking.documentCircle);
    text += Tag("belegnummer", number);
    text += Tag("erfasst", IsoDate(booking.entryDate));
    QString postings =
        Posting(accountName(booking.moneyAccount), booking.payoutCents, symbol, QString());
    int postingCount = 1;
    // Revenue is a credit: each line's amount goes to its account negated.
    for (const BatchLine& line : booking.lines) {
        const TaxSplit split = books ? SplitByTax(*books, books->FindAccount(line.account),
                                                  line.tax, -line.amountCents)
                                     : TaxSplit{-line.amountCents, {}, 0, {}};
        const QString tags = split.taxes.isEmpty() ? QString() : TaxTags(split);
        // A line split into net and VAT keeps its euros: its original is
        // the whole line's, not the net's.
        postings += line.foreign.IsSet() && split.taxes.isEmpty()
                        ? PostingWithCost(accountName(line.account), line, symbol,
                                          WithBuyerVatId(tags, line.tax))
                        : Posting(accountName(line.account), split.netCents, symbol, line.text,
                                  WithBuyerVatId(tags, line.tax));
        ++postingCount;
        for (const TaxPosting& tax : split.taxes) {
            postings += Posting(accountName(tax.account), tax.cents, symbol, QString(), tags);
            ++postingCount;
        }
    }
    // How many postings follow: a transaction cut short by a crash is told
    // from a whole one by this count. It comes before the "buchung" tag, so
    // that a transaction with that tag always has its count.
    text += kPostingCountTag + QString::number(postingCount) + u'\n';
    text += kBookingTag + QString::number(booking.id) + u'\n';
    return text + postings;
}

namespace {

// The amount of a posting line "    NAME  1.234,50 EUR  ; text"; nothing
// when the line holds none.
std::optional<qint64> PostingCents(QByteArrayView line) {
    const QString text = QString::fromUtf8(line).trimmed();
    const qsizetype gap = text.indexOf(QStringLiteral("  "));
    if (gap < 0)
        return std::nullopt;
    const QString amount = text.mid(gap).trimmed().section(u' ', 0, 0);
    // "-100,00 GBP @@ 117,52 EUR": what balances is the cost, signed as the amount.
    const qsizetype cost = text.indexOf(QStringLiteral(" @@ "), gap);
    if (cost >= 0) {
        const auto cents = ParseAmountCents(text.mid(cost + 4).trimmed().section(u' ', 0, 0));
        if (!cents)
            return std::nullopt;
        return amount.startsWith(u'-') ? -*cents : *cents;
    }
    return ParseAmountCents(amount);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether line starts as "yyyy-mm-dd " does, as far as it goes.
bool StartsLikeTransaction(QByteArrayView line) {
    static constexpr char kForm[] = "0000-00-00 ";
    for (qsizetype i = 0; i < line.size() && i < qsizetype(sizeof kForm) - 1; ++i) {
        if (kForm[i] == '0' ? !IsDigit(line[i]) : line[i] != kForm[i])
            return false;
    }
    return true;
}

bool IsTransactionStart(QByteArrayView line) {
    return line.size() > 11 && StartsLikeTransaction(line);
}

// Whether a is a prefix of b or b of a.
bool Overlap(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    return a.first(n) == b.first(n);
}

// The header fibulon writes into a new journal: comments, the decimal mark,
// the tags.
bool IsHeaderLine(QByteArrayView line) {
    return line.startsWith(';') || line.startsWith("decimal-mark ") || line.startsWith("tag ");
}

// Whether a last line without its line feed may be the start of a line
// fibulon writes at the top level (indented ones are judged with their
// transaction).
bool MayBeTornLine(QByteArrayView line, bool inHeader) {
    if (inHeader &&
        (line.startsWith(';') || Overlap(line, "decimal-mark ,") || Overlap(line, "tag ")))
        return true;
    return Overlap(line, "account ") || StartsLikeTransaction(line);
}

QString Shown(QByteArrayView line) {
    QString text = QString::fromUtf8(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    }
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}

// Walks a journal line by line; see InspectJournal.
class JournalInspector {
public:
    explicit JournalInspector(const QByteArray& bytes) : m_bytes(bytes) {
        for (qsizetype start = 0; start < bytes.size();) {
            const qsizetype feed = bytes.indexOf('\n', start);
            const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
            m_lines.append({start, end});
            start = end;
        }
    }

    JournalShape Run() {
        for (qsizetype i = 0; i < m_lines.size();) {
            const std::optional<qsizetype> next = Item(i);
            if (!next)
                return m_shape;
            i = *next;
        }
        m_shape.completeLength = m_good;
        return m_shape;
    }

private:
    QByteArrayView Line(qsizetype i) const {
        const auto [start, end] = m_lines.at(i);
        return QByteArrayView(m_bytes).sliced(start, end - start);
    }
    bool Whole(qsizetype i) const { return Line(i).endsWith('\n'); }
    qsizetype End(qsizetype i) const { return m_lines.at(i).second; }

    // The torn tail starts at the good bytes so far, and takes the empty
    // line along that opened its block: every block fibulon appends starts
    // with one.
    std::nullopt_t Torn() {
        qsizetype good = m_good;
        while (good >= 2 && m_bytes[good - 1] == '\n' && m_bytes[good - 2] == '\n')
            --good;
        m_shape.completeLength = good;
        return std::nullopt;
    }
    std::nullopt_t Foreign(qsizetype i) {
        m_shape.completeLength = m_bytes.size();
        m_shape.foreignLine = i + 1;
        m_shape.foreignText = Shown(Line(i));
        return std::nullopt;
    }

    // The item that starts at line i: the index of the line after it, or
    // nothing when the walk ends there (torn or foreign).
    std::optional<qsizetype> Item(qsizetype i) {
        const QByteArrayView line = Line(i);
        if (!Whole(i))
            return MayBeTornLine(line, m_inHeader) ? Torn() : Foreign(i);
        if (line == "\n" || (m_inHeader && IsHeaderLine(line))) {
            m_good = End(i);
            return i + 1;
        }
        m_inHeader = false;
        if (line.startsWith("account "))
            return Declaration(i);
        if (IsTransactionStart(line))
            return Transaction(i);
        return Foreign(i);
    }

    // "account NAME" and its type on the next line.
    std::optional<qsizetype> Declaration(qsizetype i) {
        static constexpr QByteArrayView kType = "    ; type: ";
        if (i + 1 >= m_lines.size())
            return Torn();
        const QByteArrayView type = Line(i + 1);
        if (!Whole(i + 1))
            return Overlap(type, kType) ? Torn() : Foreign(i + 1);
        if (!type.startsWith(kType))
            return Foreign(i + 1);
        m_good = End(i + 1);
        return i + 2;
    }

    std::optional<qsizetype> Transaction(qsizetype i);

    const QByteArray& m_bytes;
    QList<std::pair<qsizetype, qsizetype>> m_lines; // start, end after the '\n' (or at EOF)
    qsizetype m_good = 0;
    bool m_inHeader = true;
    JournalShape m_shape;
};

// A transaction: its indented lines up to the next unindented one. fibulon
// writes its tags before the postings, "posten" before "buchung".
std::optional<qsizetype> JournalInspector::Transaction(qsizetype i) {
    qsizetype j = i + 1;
    int postings = 0;
    qint64 sum = 0;
    bool balanced = true;
    std::optional<qint64> expected;
    bool booking = false;
    for (; j < m_lines.size() && Line(j).startsWith(' '); ++j) {
        const QByteArrayView indented = Line(j);
        if (!Whole(j))
            return booking || postings == 0 ? Torn() : Foreign(i);
        if (indented.trimmed().startsWith(';')) {
            const QString text = QString::fromUtf8(indented).chopped(1);
            if (text.startsWith(kPostingCountTag))
                expected = ParseInteger(QStringView(text).mid(kPostingCountTag.size()));
            booking = booking || text.startsWith(kBookingTag);
            continue;
        }
        if (!booking)
            return Foreign(i); // a posting before fibulon's tag: not a transaction of its own
        ++postings;
        const auto cents = PostingCents(indented);
        if (!cents || __builtin_add_overflow(sum, *cents, &sum))
            balanced = false;
    }
    const bool atEnd = j == m_lines.size();
    if (!booking)
        return atEnd && postings == 0 ? Torn() : Foreign(i);
    if (expected && postings > *expected)
        return Foreign(i);
    const bool complete = expected ? *expected == postings : postings >= 2 && balanced && sum == 0;
    if (!complete)
        return atEnd ? Torn() : Foreign(i);
    m_good = End(j - 1);
    return j;
}

} // namespace

JournalShape InspectJournal(const QByteArray& bytes) {
    // A file system may show the end of a write that a power cut stopped as
    // zeros: they belong to the torn tail.
    qsizetype written = bytes.size();
    while (written > 0 && bytes[written - 1] == '\0')
        --written;
    if (written == bytes.size())
        return JournalInspector(bytes).Run();
    const QByteArray before = bytes.left(written);
    JournalShape shape = JournalInspector(before).Run();
    if (shape.foreignLine > 0)
        shape.completeLength = bytes.size();
    return shape;
}

JournalScan ScanJournal(QIODevice& journal) {
    JournalScan scan;
    bool first = true;
    while (!journal.atEnd()) {
        QString line = QString::fromUtf8(journal.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (first) {
            scan.ours = line.startsWith(QLatin1String(kJournalFirstLine));
            first = false;
            if (!scan.ours)
                return scan;
            continue;
        }
        if (line.startsWith(QLatin1String("account "))) {
            const QString name = line.mid(8).trimmed();
            const qint32 number = LeadingNumber(name);
            if (number > 0 && !scan.accounts.contains(number))
                scan.accounts.insert(number, name);
        } else if (line.startsWith(kIdentityLine) && scan.batchIdentity.isEmpty()) {
            scan.batchIdentity = line.mid(kIdentityLine.size()).trimmed();
        } else if (line.startsWith(kBookingTag)) {
            const auto id = ParseInteger(line.mid(kBookingTag.size()));
            if (id && *id > 0)
                scan.bookingIds.insert(*id);
        }
    }
    return scan;
}

} // namespace fibulon
