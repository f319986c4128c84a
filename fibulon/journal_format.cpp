#include "journal_format.h"

#include "booking_text.h"

#include <limits>

namespace fibulon {
namespace {

const QString kBookingTag = QStringLiteral("    ; buchung: ");
const QString kIdentityLine = QStringLiteral("; Buchungsstapel: ");

QString Hex(QChar c) {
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

QString Posting(const QString& account, qint64 cents, const QString& currency,
                const QString& text) {
    QString line = QStringLiteral("    %1  %2").arg(account, Amount(cents, currency));
    if (!text.isEmpty())
        line += QStringLiteral("  ; ") + EscapeJournalText(text, JournalPlace::Comment);
    return line + u'\n';
}

QString Tag(const char* name, const QString& value) {
    return QStringLiteral("    ; %1: %2\n")
        .arg(QLatin1String(name), EscapeJournalText(value, JournalPlace::TagValue));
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
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c == u' ' && edge) ||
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
        switch (next.unicode()) {
        case u'\\': out += u'\\'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        default: out += c; continue; // not a form fibulon writes: kept as it stands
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

QChar JournalAccountType(const Account& account) {
    if (account.accountKind == 5)
        return u'C';
    if (account.accountClass == 0)
        return u'R';
    if (account.accountClass == 1)
        return u'X';
    return u'A';
}

QString JournalHeader(const QString& currency, const QString& batchIdentity) {
    const QString symbol = CommoditySymbol(currency);
    return QString::fromLatin1(kJournalFirstLine) +
           QStringLiteral(
               ": jede Buchung, die fibulon annimmt, wird hier angehängt;\n"
               "; was schon hier steht, ändert fibulon nie. Bitte nicht von Hand bearbeiten,\n"
               "; sondern mit \"include\" in das eigene Journal aufnehmen.\n"
               "%2\n"
               ";\n"
               "; Texte stehen unverändert hier, bis auf diese Schreibweisen:\n"
               ";   \\\\ Backslash, \\n Zeilenumbruch, \\r Wagenrücklauf, \\t Tabulator,\n"
               ";   \\xHH das Zeichen mit dem Code HH: Steuerzeichen, ein Leerzeichen am\n"
               ";   Anfang oder Ende, \";\" im Buchungstext, \"[\" und \":\" nach einem Zeichen\n"
               ";   in Kommentaren, \",\" in Merkmalen, \")\" im Code.\n"
               "\n"
               "decimal-mark ,\n"
               "\n"
               "commodity %1\n"
               "    format 1.000,00 %1\n"
               "\n"
               "tag belegkreis\n"
               "tag belegnummer\n"
               "tag erfasst\n"
               "tag buchung\n"
               "\n")
               .arg(symbol, kIdentityLine + batchIdentity);
}

QString AccountDeclaration(const QString& name, QChar type) {
    return QStringLiteral("account %1\n    ; type: %2\n").arg(name, QString(type));
}

QString TransactionText(const BatchBooking& booking, const QString& currency,
                        const std::function<QString(qint32)>& accountName) {
    const QString symbol = CommoditySymbol(currency);
    const QString number = QString::number(booking.documentNumber);
    const QString code =
        booking.documentCircle.isEmpty()
            ? number
            : EscapeJournalText(booking.documentCircle, JournalPlace::Code) + u'-' + number;
    QString text = QStringLiteral("\n%1 * (%2)").arg(booking.bookingDate.toString(Qt::ISODate), code);
    if (!booking.mainText.isEmpty())
        text += u' ' + EscapeJournalText(booking.mainText, JournalPlace::Description);
    text += u'\n';
    if (!booking.documentCircle.isEmpty())
        text += Tag("belegkreis", booking.documentCircle);
    text += Tag("belegnummer", number);
    text += Tag("erfasst", booking.entryDate.toString(Qt::ISODate));
    text += kBookingTag + QString::number(booking.id) + u'\n';
    text += Posting(accountName(booking.moneyAccount), booking.payoutCents, symbol, QString());
    // Revenue is a credit: each line's amount goes to its account negated.
    for (const BatchLine& line : booking.lines)
        text += Posting(accountName(line.account), -line.amountCents, symbol, line.text);
    return text;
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
