/*
 * Keeps exchange rates from two files, monthly ones from kurse.csv and daily ones from the ECB's
 * history, and answers lookups from memory. Laden reads both files and hands the bytes to a parser
 * for each. A parser goes through its whole file before storing anything, so a faulty line leaves
 * the rates held so far untouched. Errors travel as German text, an empty string meaning success.
 * MonatskursSpeichern changes the memory first and then the month's row in the file. Months are
 * integers such as 202603 throughout.
 */
#include "kurse/kurse.h"

#include "platform/folders.h"
#include "platform/text_decoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include <vector>

const QString CKurse::kMonatsdatei = QStringLiteral("kurse.csv");
const QString CKurse::kEzbDatei = QStringLiteral("eurofxref-hist.csv");

namespace {

const QString kKopf = QStringLiteral("Monat;Währung;Kurs");

// Larger files are none of ours: the ECB's whole history since 1999 is
// about 1.5 MB.
constexpr qint64 kGroessteDatei = 64 * 1024 * 1024;

// A cell as a spreadsheet program may save it: trimmed, quotes removed.
QStringView Zelle(QStringView text) {
    // Trimming happens outside and inside the quotes, so `" GBP "` in quotes yields GBP. The size
    // check keeps a lone quote mark from being taken for a pair.
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = text.sliced(1, text.size() - 2).trimmed();
    return text;
}

// The text continues the sentence after the line number. It goes in by the same arg call as the
// rest, so a "%1" quoted from the file stays as it is.
QString Zeilenfehler(const QString& datei, int zeile, const QString& text) {
    return QStringLiteral("Die Datei %1 ist fehlerhaft: Zeile %2 %3 Die Kurse der Datei wurden "
                          "nicht übernommen; bitte berichtigen Sie die Zeile.")
        .arg(datei, QString::number(zeile), text);
}

QString Gekuerzt(QStringView text) {
    return text.size() > 40 ? text.first(40).toString() + QStringLiteral("…") : text.toString();
}

// A rate of a file: a decimal comma in kurse.csv (a point is read too,
// since a rate has no grouping marks), a point in the ECB's file.
std::optional<CKurs> KursAus(QStringView text) {
    // A comma anywhere decides for the comma: "0,85" is read with it, "0.85" with the point.
    const QChar dezimal = text.contains(u',') ? u',' : u'.';
    return CKurs::AusText(text, dezimal);
}

struct Monatszeile {
    QString m_strWaehrung;
    int m_nMonat = 0;
    CKurs m_kurs;
    int m_nZeile = 0;
};

// One line of kurse.csv after the header; the reason it is none in fehler.
std::optional<Monatszeile> MonatszeileLesen(QStringView line, int nummer, QString& fehler) {
    const QList<QStringView> teile = line.split(u';');
    // A fourth field is accepted when empty, as a trailing semicolon produces it.
    if (teile.size() < 3 || (teile.size() > 3 && !Zelle(teile[3]).isEmpty())) {
        fehler = QStringLiteral("hat nicht die drei Felder \"Monat;Währung;Kurs\" ('%1').")
                     .arg(Gekuerzt(line));
        return std::nullopt;
    }
    Monatszeile z;
    z.m_nZeile = nummer;
    z.m_nMonat = CKurse::MonatAusText(Zelle(teile[0]));
    z.m_strWaehrung = Zelle(teile[1]).toString().toUpper();
    const std::optional<CKurs> kurs = KursAus(Zelle(teile[2]));
    if (z.m_nMonat == 0)
        fehler = QStringLiteral("nennt keinen Monat der Form 2026-03 ('%1').")
                     .arg(Gekuerzt(Zelle(teile[0])));
    else if (!CKurse::IstWaehrungscode(z.m_strWaehrung) || z.m_strWaehrung == u"EUR")
        fehler = QStringLiteral("nennt keine fremde Währung wie GBP ('%1').")
                     .arg(Gekuerzt(Zelle(teile[1])));
    else if (!kurs)
        fehler = QStringLiteral("nennt keinen Kurs größer als null wie 0,8500 ('%1').")
                     .arg(Gekuerzt(Zelle(teile[2])));
    // fehler doubles as the flag, so it must be empty on entry. If it still is, the last test
    // above has shown that kurs holds a value.
    if (!fehler.isEmpty())
        return std::nullopt;
    z.m_kurs = *kurs;
    return z;
}

bool IstMonatskopf(QStringView line) {
    QString kopf;
    for (const QStringView teil : line.split(u';'))
        kopf += (kopf.isEmpty() ? QString() : QStringLiteral(";")) + Zelle(teil).toString();
    // The spelling without the umlaut is accepted too, and upper and lower case do not matter.
    return kopf.compare(kKopf, Qt::CaseInsensitive) == 0 ||
           kopf.compare(QStringLiteral("Monat;Waehrung;Kurs"), Qt::CaseInsensitive) == 0;
}

// Empty lines are kept, so that index plus one is the line number an error message names.
QStringList Zeilen(const QByteArray& bytes) {
    QString text = platform::DecodeFileText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

QString DateiLesen(const QString& pfad, QByteArray& bytes) {
    QFile datei(pfad);
    // A missing file is no error: bytes stays as it was, and callers that pass it in empty take
    // that for "nothing to read".
    if (!datei.exists())
        return QString();
    if (datei.size() > kGroessteDatei)
        return QStringLiteral("Die Datei %1 ist zu groß für eine Kurstabelle.").arg(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei %1 lässt sich nicht lesen (%2).")
            .arg(pfad, datei.errorString());
    bytes = datei.readAll();
    return QString();
}

} // namespace

QString CKurse::MonatsText(int monat) {
    return QStringLiteral("%1-%2")
        .arg(monat / 100, 4, 10, QChar(u'0'))
        .arg(monat % 100, 2, 10, QChar(u'0'));
}

// Takes exactly the form "2026-03" and returns 202603, a number that sorts by time. 0 stands for
// anything else, such as "2026-13", "2026-3" or the year 0000.
int CKurse::MonatAusText(QStringView text) {
    if (text.size() != 7 || text[4] != u'-')
        return 0;
    int jahr = 0, monat = 0;
    for (qsizetype i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        if (text[i] < u'0' || text[i] > u'9')
            return 0;
        (i < 4 ? jahr : monat) = (i < 4 ? jahr : monat) * 10 + (text[i].unicode() - u'0');
    }
    return jahr >= 1 && monat >= 1 && monat <= 12 ? jahr * 100 + monat : 0;
}

bool CKurse::IstWaehrungscode(QStringView text) {
    if (text.size() != 3)
        return false;
    // Only A to Z in upper case pass; whoever accepts "gbp" has to convert it first, as
    // MonatszeileLesen does.
    for (const QChar c : text)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

QString CKurse::MonatsdateiLesen(const QByteArray& bytes) {
    const QStringList zeilen = Zeilen(bytes);
    std::vector<Monatszeile> gelesen;
    bool kopf = false;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QStringView line = QStringView(zeilen[i]).trimmed();
        const int nummer = static_cast<int>(i + 1);
        if (line.isEmpty())
            continue;
        if (!kopf) {
            if (!IstMonatskopf(line))
                return Zeilenfehler(
                    kMonatsdatei, nummer,
                    QStringLiteral("sollte die Überschrift \"%1\" sein.").arg(kKopf));
            kopf = true;
            continue;
        }
        QString fehler;
        std::optional<Monatszeile> z = MonatszeileLesen(line, nummer, fehler);
        if (!z)
            return Zeilenfehler(kMonatsdatei, nummer, fehler);
        // The same month and currency may appear twice with an equal rate. Two different rates are
        // refused, since neither line could be preferred.
        for (const Monatszeile& frueher : gelesen)
            if (frueher.m_nMonat == z->m_nMonat && frueher.m_strWaehrung == z->m_strWaehrung &&
                !(frueher.m_kurs == z->m_kurs))
                return Zeilenfehler(
                    kMonatsdatei, nummer,
                    QStringLiteral("nennt für %1 %2 einen anderen Kurs als Zeile %3.")
                        .arg(z->m_strWaehrung, MonatsText(z->m_nMonat),
                             QString::number(frueher.m_nZeile)));
        gelesen.push_back(std::move(*z));
    }
    // Nothing is stored until every line has been read. Stored rates are added or replaced, not
    // cleared: one that has left the file remains in this object.
    for (const Monatszeile& z : gelesen)
        MonatskursSetzen(z.m_strWaehrung, z.m_nMonat, z.m_kurs);
    return QString();
}

QString CKurse::EzbDateiLesen(const QByteArray& bytes) {
    const QStringList zeilen = Zeilen(bytes);
    QList<QString> waehrungen; // by column; empty: a column not read
    QHash<QString, std::map<qint64, CKurs>> gelesen;
    bool kopf = false;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QStringView line = QStringView(zeilen[i]).trimmed();
        const int nummer = static_cast<int>(i + 1);
        if (line.isEmpty())
            continue;
        const QList<QStringView> zellen = line.split(u',');
        if (!kopf) {
            if (Zelle(zellen[0]).compare(u"Date", Qt::CaseInsensitive) != 0)
                return Zeilenfehler(kEzbDatei, nummer,
                                    QStringLiteral("sollte mit \"Date,\" beginnen und die "
                                                   "Währungen nennen (\"Date,USD,JPY,…\")."));
            // Each column gets an entry, an empty one if its heading is no currency code, so that
            // column k of a data line matches waehrungen[k]. "Date" itself has four letters and
            // thus becomes empty.
            for (const QStringView zelle : zellen)
                waehrungen.push_back(IstWaehrungscode(Zelle(zelle)) ? Zelle(zelle).toString()
                                                                    : QString());
            kopf = true;
            continue;
        }
        const QDate datum = QDate::fromString(Zelle(zellen[0]).toString(), Qt::ISODate);
        // The length is checked as well because Qt's ISO parsing can accept further text after the
        // date.
        if (!datum.isValid() || Zelle(zellen[0]).size() != 10)
            return Zeilenfehler(kEzbDatei, nummer,
                                QStringLiteral("beginnt nicht mit einem Datum der Form "
                                               "2026-03-31 ('%1').")
                                    .arg(Gekuerzt(Zelle(zellen[0]))));
        // Both limits are needed: a line may have fewer or more cells than the header. Cells that
        // are empty or "N/A" mean no rate for that day and leave a gap, which EzbKurs bridges.
        for (qsizetype k = 1; k < zellen.size() && k < waehrungen.size(); ++k) {
            const QStringView wert = Zelle(zellen[k]);
            if (waehrungen[k].isEmpty() || wert.isEmpty() || wert == u"N/A")
                continue;
            const std::optional<CKurs> kurs = CKurs::AusText(wert, u'.');
            if (!kurs)
                return Zeilenfehler(kEzbDatei, nummer,
                                    QStringLiteral("nennt für %1 keinen Kurs ('%2').")
                                        .arg(waehrungen[k], Gekuerzt(wert)));
            gelesen[waehrungen[k]].insert_or_assign(datum.toJulianDay(), *kurs);
        }
    }
    // Only blank lines were found. Unlike here, MonatsdateiLesen lets such a file pass as one
    // without rates.
    if (!kopf)
        return QStringLiteral("Die Datei %1 ist leer.").arg(kEzbDatei);
    for (auto it = gelesen.cbegin(); it != gelesen.cend(); ++it)
        for (const auto& [tag, kurs] : it.value())
            m_ezbKurse[it.key()].insert_or_assign(tag, kurs);
    return QString();
}

// Only the exact month counts; no neighbouring month stands in for it. The currency must be
// written as stored, in upper case.
std::optional<CKurs> CKurse::Monatskurs(QStringView waehrung, int monat) const {
    const auto it = m_monatskurse.constFind(waehrung.toString());
    if (it == m_monatskurse.cend())
        return std::nullopt;
    const auto kurs = it->find(monat);
    if (kurs == it->end())
        return std::nullopt;
    return kurs->second;
}

QList<CKurse::Eintrag> CKurse::Monatskurse() const {
    QStringList waehrungen = m_monatskurse.keys();
    waehrungen.sort();
    QList<Eintrag> alle;
    for (const QString& waehrung : waehrungen)
        for (const auto& [monat, kurs] : m_monatskurse.value(waehrung))
            alle.append({waehrung, monat, kurs});
    return alle;
}

void CKurse::MonatskursSetzen(const QString& waehrung, int monat, const CKurs& kurs) {
    m_monatskurse[waehrung].insert_or_assign(monat, kurs);
}

std::optional<CKurse::Tageskurs> CKurse::EzbKurs(QStringView waehrung, const QDate& tag) const {
    const auto it = m_ezbKurse.constFind(waehrung.toString());
    if (it == m_ezbKurse.cend() || !tag.isValid())
        return std::nullopt;
    // The first day after tag, then one back: the last day on or before it.
    auto kurs = it->upper_bound(tag.toJulianDay());
    // No rate lies on or before the day, and stepping back from the first element would be
    // undefined.
    if (kurs == it->begin())
        return std::nullopt;
    --kurs;
    // For Sunday 2026-03-29 the rate of Friday the 27th is two days old and is used. Seven days
    // still pass, eight do not, so the end of the data or a long gap gives no rate instead of a
    // stale one. The result carries the day the rate really belongs to.
    if (tag.toJulianDay() - kurs->first > 7)
        return std::nullopt;
    return Tageskurs{QDate::fromJulianDay(kurs->first), kurs->second};
}

// Works on the raw bytes, so that lines other than the month's own keep their content, blank or
// faulty ones included. The currency must come in upper case: only the file's side is converted
// before comparing, and "gbp" would be appended as a second row.
QByteArray CKurse::MitMonatskurs(const QByteArray& datei, const QString& waehrung, int monat,
                                 const CKurs& kurs) {
    const QByteArray neu =
        QStringLiteral("%1;%2;%3").arg(MonatsText(monat), waehrung, kurs.Text()).toUtf8();
    QList<QByteArray> zeilen = datei.split('\n');
    if (!zeilen.isEmpty() && zeilen.back().isEmpty())
        zeilen.pop_back(); // the file's last line break
    // Splitting at "\n" leaves the "\r" on each line, so new lines need one as well in a file that
    // uses it.
    const bool crlf = datei.contains("\r\n");
    bool kopf = false;
    bool ersetzt = false;
    for (QByteArray& zeile : zeilen) {
        const QString text = platform::DecodeFileText(zeile).trimmed();
        if (text.isEmpty())
            continue;
        if (!kopf) {
            kopf = IstMonatskopf(text);
            continue;
        }
        const QList<QStringView> teile = QStringView(text).split(u';');
        if (teile.size() >= 2 && MonatAusText(Zelle(teile[0])) == monat &&
            Zelle(teile[1]).toString().toUpper() == waehrung) {
            // The loop does not stop at the first match. If the month is listed twice, both rows
            // receive the new rate; otherwise MonatsdateiLesen would refuse the file for
            // contradicting rates.
            zeile = neu + (crlf ? "\r" : "");
            ersetzt = true;
        }
    }
    // An empty or missing file arrives here with no lines and becomes header plus row. Without a
    // header the next reading would reject the file.
    if (!kopf)
        zeilen.prepend(kKopf.toUtf8() + (crlf ? "\r" : ""));
    if (!ersetzt)
        zeilen.push_back(neu + (crlf ? "\r" : ""));
    return zeilen.join('\n') + '\n';
}

QString CKurse::StandardOrdner() {
    return platform::SaldinoDataFolder();
}

QString CKurse::Laden(const QString& ordner) {
    QStringList fehler;
    const std::pair<QString, QString (CKurse::*)(const QByteArray&)> dateien[] = {
        {kMonatsdatei, &CKurse::MonatsdateiLesen}, {kEzbDatei, &CKurse::EzbDateiLesen}};
    // The files are independent: an error in one is noted and the other is still loaded, so the
    // result may hold two messages, one per line.
    for (const auto& [name, lesen] : dateien) {
        QByteArray bytes;
        QString meldung = DateiLesen(ordner + u'/' + name, bytes);
        if (meldung.isEmpty() && !bytes.isEmpty())
            meldung = (this->*lesen)(bytes);
        if (!meldung.isEmpty())
            fehler.push_back(meldung);
    }
    return fehler.join(u'\n');
}

QString CKurse::MonatskursSpeichern(const QString& ordner, const QString& waehrung, int monat,
                                    const CKurs& kurs) {
    // The rate applies in memory from here on, even if saving fails below.
    MonatskursSetzen(waehrung, monat, kurs);
    const QString pfad = ordner + u'/' + kMonatsdatei;
    QByteArray bytes;
    // A file that exists but cannot be read ends the saving here. Going on with empty bytes would
    // replace all its rows with the single new one.
    if (const QString fehler = DateiLesen(pfad, bytes); !fehler.isEmpty())
        return fehler;
    if (!QDir().mkpath(ordner))
        return QStringLiteral("Der Ordner %1 lässt sich nicht anlegen.").arg(ordner);
    // QSaveFile writes beside the file and renames it on commit, after
    // syncing it: the old file stays whole until the new one is complete.
    QSaveFile datei(pfad);
    const QByteArray neu = MitMonatskurs(bytes, waehrung, monat, kurs);
    // A failure at any of the three steps leaves the old file in place, because only commit puts
    // the new one there. Comparing the written size also catches a partial write.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(neu) != neu.size() || !datei.commit())
        return QStringLiteral("Der Kurs ließ sich nicht in %1 speichern (%2).")
            .arg(pfad, datei.errorString());
    return QString();
}
