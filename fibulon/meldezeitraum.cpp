/*
 * Turns a quarter, a month or a single day into a first and last day, and words that span in
 * German. Typed and derived quarters both go through QuartalVon, so their bounds can't differ;
 * months are built in Parse itself.
 */
#include "meldezeitraum.h"

#include <QLocale>

namespace fibulon {

std::optional<Meldezeitraum> Meldezeitraum::Parse(QStringView text, bool monthAllowed) {
    if (text.size() != 7 || text[4] != u'-')
        return std::nullopt;
    bool ok = false;
    const int year = text.left(4).toInt(&ok);
    if (!ok || year < 1900 || year > 9999 || !text[0].isDigit())
        return std::nullopt;
    const QStringView rest = text.mid(5);
    if (rest[0] == u'Q' && rest[1] >= u'1' && rest[1] <= u'4') {
        const int quarter = rest[1].unicode() - u'0';
        return QuartalVon(QDate(year, quarter * 3 - 2, 1));
    }
    // Both digits are checked first because toInt also takes a sign: "+9" would otherwise pass as
    // month 9.
    if (!monthAllowed || !rest[0].isDigit() || !rest[1].isDigit())
        return std::nullopt;
    const int month = rest.toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate first(year, month, 1);
    return Meldezeitraum{first, first.addMonths(1).addDays(-1), false};
}

Meldezeitraum Meldezeitraum::QuartalVon(QDate day) {
    // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7.
    const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    return Meldezeitraum{first, first.addMonths(3).addDays(-1), true};
}

QString Meldezeitraum::Name() const {
    if (quartal)
        return QStringLiteral("%1. Quartal %2").arg(Quartal()).arg(Jahr());
    return QLocale(QLocale::German).standaloneMonthName(von.month()) + u' ' +
           QString::number(Jahr());
}

QString Meldezeitraum::QuartalKurz() const {
    return QStringLiteral("%1/%2").arg(Quartal()).arg(Jahr());
}

} // namespace fibulon
