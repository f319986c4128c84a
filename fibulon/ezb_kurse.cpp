#include "ezb_kurse.h"

#include <QFile>

namespace fibulon {
namespace {

bool IsCurrencyCode(QByteArrayView code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// "0.8500" or "125.38": digits, at most one mark, at most kMaxStellen
// decimals, above zero.
std::optional<Kurs> ParseRate(QByteArrayView text, char mark) {
    Kurs kurs;
    bool seenMark = false;
    int digits = 0;
    for (const char c : text) {
        if (c == mark && !seenMark) {
            seenMark = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 15)
            return std::nullopt;
        kurs.mantisse = kurs.mantisse * 10 + (c - '0');
        if (seenMark && ++kurs.stellen > EzbKurse::kMaxStellen)
            return std::nullopt;
    }
    if (digits == 0 || kurs.mantisse == 0 || (seenMark && kurs.stellen == 0))
        return std::nullopt;
    return kurs;
}

Failure LineError(int line, const QString& what) {
    return Failure{QStringLiteral("Zeile %1 der EZB-Kursdatei: %2").arg(line).arg(what)};
}

} // namespace

QString Kurs::Text() const {
    QString digits = QString::number(mantisse).rightJustified(stellen + 1, u'0');
    if (stellen > 0)
        digits.insert(digits.size() - stellen, u',');
    return digits;
}

qint64 Kurs::InEuroCent(qint64 cents) const {
    __int128 scaled = cents;
    for (int i = 0; i < stellen; ++i)
        scaled *= 10;
    const bool negative = scaled < 0;
    const __int128 magnitude = negative ? -scaled : scaled;
    const __int128 rounded = (magnitude * 2 + mantisse) / (2 * static_cast<__int128>(mantisse));
    return static_cast<qint64>(negative ? -rounded : rounded);
}

std::optional<Kurs> Kurs::AusText(QStringView text, QChar komma) {
    return ParseRate(text.toLatin1(), komma.toLatin1());
}

Result<EzbKurse> EzbKurse::Parse(const QByteArray& bytes) {
    EzbKurse kurse;
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("Date,"))
        return LineError(1, QStringLiteral("Die Kopfzeile muss mit \"Date,\" beginnen (die "
                                           "Datei eurofxref-hist.csv der EZB)."));
    QList<QByteArray> header = lines.first().trimmed().split(',');
    if (header.size() > 1 && header.last().isEmpty())
        header.removeLast(); // the ECB ends each line with a comma
    for (qsizetype i = 1; i < header.size(); ++i) {
        if (!IsCurrencyCode(header[i].trimmed()))
            return LineError(1, QStringLiteral("\"%1\" ist kein Währungscode.")
                                    .arg(QString::fromLatin1(header[i])));
    }
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        QList<QByteArray> cells = line.split(',');
        if (cells.size() == header.size() + 1 && cells.last().isEmpty())
            cells.removeLast();
        const int number = static_cast<int>(n + 1);
        if (cells.size() != header.size())
            return LineError(
                number,
                QStringLiteral("%1 Spalten statt %2.").arg(cells.size()).arg(header.size()));
        const QDate day = QDate::fromString(QString::fromLatin1(cells[0]), Qt::ISODate);
        if (!day.isValid() || cells[0].size() != 10)
            return LineError(number, QStringLiteral("\"%1\" ist kein Datum der Form JJJJ-MM-TT.")
                                         .arg(QString::fromLatin1(cells[0])));
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const QByteArray cell = cells[i].trimmed();
            if (cell.isEmpty() || cell == "N/A")
                continue;
            auto kurs = ParseRate(cell, '.');
            if (!kurs)
                return LineError(
                    number, QStringLiteral("\"%1\" ist kein Kurs.").arg(QString::fromLatin1(cell)));
            kurs->tag = day;
            kurse.m_kurse[QString::fromLatin1(header[i].trimmed())].insert(day, *kurs);
        }
        ++kurse.m_tage;
    }
    return kurse;
}

Result<EzbKurse> EzbKurse::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Die EZB-Kursdatei '%1' ist nicht lesbar: %2.")
                           .arg(path, file.errorString())};
    auto kurse = Parse(file.readAll());
    if (!kurse)
        return Failure{QStringLiteral("Die EZB-Kursdatei '%1' ist nicht lesbar. %2")
                           .arg(path, kurse.Message())};
    return kurse;
}

std::optional<Kurs> EzbKurse::KursAm(const QString& waehrung, QDate day) const {
    const auto currency = m_kurse.constFind(waehrung);
    if (currency == m_kurse.cend())
        return std::nullopt;
    auto it = currency->upperBound(day);
    if (it == currency->cbegin())
        return std::nullopt;
    return *std::prev(it);
}

} // namespace fibulon
