#include "settlement/gebuchte_abrechnungen.h"

#include "platform/bounded_read.h"
#include "platform/durable_file.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#include <utility>

namespace {

const QByteArray kKopfzeile1 = "Saldino: gebuchte Amazon-Abrechnungen 1";
const QByteArray kKopfzeile = "Saldino: gebuchte Amazon-Abrechnungen 2";
const QString kDateiname = QStringLiteral("gebuchte_abrechnungen.txt");

// How long a program waits for another that is writing the register.
constexpr int kSperrWarteMs = 5000;

// A register larger than this is not one of ours.
constexpr qint64 kGroessteDatei = 16 * 1024 * 1024;

// Tabs and line breaks would break the file's lines; they become blanks.
QString Feld(const QString& text) {
    QString field = text;
    for (QChar& c : field)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return field;
}

std::optional<CGebuchteAbrechnung> Zeile(const QString& line, int format) {
    const QStringList fields = line.split(u'\t');
    // A file of format 1 is appended to in format 2.
    const bool erstesFormat = format == 1 && fields.size() == 4;
    if ((!erstesFormat && fields.size() != 6) || fields[0].isEmpty())
        return std::nullopt;
    CGebuchteAbrechnung a;
    a.m_strAbrechnungsId = fields[0];
    a.m_dateGebucht = QDate::fromString(fields[1], Qt::ISODate);
    a.m_strBelegkreis = fields[2];
    bool number = false;
    a.m_nBelegnummer = fields[3].toInt(&number);
    if (!a.m_dateGebucht.isValid() || !number)
        return std::nullopt;
    if (erstesFormat)
        return a;
    // Empty for a posting taken over from format 1.
    a.m_dateBuchungsdatum = QDate::fromString(fields[4], Qt::ISODate);
    a.m_strTeil = fields[5];
    if (!fields[4].isEmpty() && !a.m_dateBuchungsdatum.isValid())
        return std::nullopt;
    return a;
}

// k and n of "k/n", or nothing.
std::optional<std::pair<int, int>> TeilUndTeile(const QString& teil) {
    const qsizetype strich = teil.indexOf(u'/');
    if (strich < 0)
        return std::nullopt;
    bool k = false, n = false;
    const int nummer = QStringView(teil).first(strich).toInt(&k);
    const int anzahl = QStringView(teil).sliced(strich + 1).toInt(&n);
    if (!k || !n)
        return std::nullopt;
    return std::pair{nummer, anzahl};
}

} // namespace

int CGebuchteAbrechnung::Teil() const {
    const auto teil = TeilUndTeile(m_strTeil);
    return teil ? teil->first : 0;
}

int CGebuchteAbrechnung::Teile() const {
    const auto teil = TeilUndTeile(m_strTeil);
    return teil ? teil->second : 0;
}

CGebuchteAbrechnungen::CGebuchteAbrechnungen(QString path) : m_strPfad(std::move(path)) {}

QString CGebuchteAbrechnungen::StandardPfad() {
    const QString folder = platform::SaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + kDateiname;
}

QString CGebuchteAbrechnungen::FruehererPfad() {
    const QString folder = platform::FormerSaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + kDateiname;
}

bool CGebuchteAbrechnungen::Uebernehmen(const QString& frueherPfad, const QString& pfad) {
    if (frueherPfad.isEmpty() || !QFileInfo(frueherPfad).isFile())
        return true;
    if (pfad.isEmpty() || !QDir().mkpath(QFileInfo(pfad).path()))
        return false;
    if (platform::MoveFileWithoutReplacing(frueherPfad, pfad))
        return true;
    CGebuchteAbrechnungen frueher(frueherPfad);
    CGebuchteAbrechnungen jetzt(pfad);
    const auto ganz = [](CGebuchteAbrechnungen& r) {
        return r.Laden() == Zustand::Gelesen && r.m_arrUebergangen.isEmpty() &&
               r.m_bytesAbgeschnitten.isEmpty();
    };
    if (!ganz(frueher) || !ganz(jetzt))
        return false;
    for (const CGebuchteAbrechnung& entry : frueher.m_arrEintraege)
        if (!jetzt.m_arrEintraege.contains(entry))
            jetzt.m_arrEintraege.append(entry);
    return jetzt.Schreiben() && QFile::remove(frueherPfad);
}

CGebuchteAbrechnungen::Zustand CGebuchteAbrechnungen::Laden() {
    m_arrEintraege.clear();
    m_arrUebergangen.clear();
    m_bytesAbgeschnitten.clear();
    m_strFehler.clear();
    const QFileInfo info(m_strPfad);
    m_bDa = info.exists() || info.isSymLink();
    m_nGroesse = 0;
    if (!m_bDa)
        return Zustand::Gelesen;
    QFile file(m_strPfad);
    if (!info.isFile())
        m_strFehler = info.isDir() ? QStringLiteral("an dieser Stelle steht ein Ordner")
                                   : QStringLiteral("an dieser Stelle steht keine Datei");
    else if (info.size() > kGroessteDatei)
        m_strFehler = QStringLiteral("die Datei ist größer als %1 MB und stammt nicht von Saldino")
                          .arg(kGroessteDatei / (1024 * 1024));
    else if (QString grund; !platform::CanOpenForReading(m_strPfad, &grund))
        m_strFehler = grund == platform::SystemErrorText(EACCES)
                          ? QStringLiteral("keine Berechtigung, sie zu lesen")
                          : QStringLiteral("sie lässt sich nicht öffnen: %1").arg(grund);
    else if (!file.open(QIODevice::ReadOnly))
        m_strFehler = QStringLiteral("sie lässt sich nicht öffnen: %1").arg(file.errorString());
    if (!m_strFehler.isEmpty())
        return Zustand::Unlesbar;
    const QByteArray bytes = platform::ReadAtMost(file, kGroessteDatei + 1);
    m_nGroesse = bytes.size();
    std::optional<Inhalt> inhalt = Auslesen(bytes);
    if (!inhalt) {
        m_strFehler = QStringLiteral("die erste Zeile ist nicht die einer Liste gebuchter "
                                     "Abrechnungen (die Datei stammt nicht von Saldino oder ist "
                                     "beschädigt)");
        return Zustand::Unlesbar;
    }
    m_arrEintraege = std::move(inhalt->m_arrEintraege);
    m_arrUebergangen = std::move(inhalt->m_arrUebergangen);
    m_bytesAbgeschnitten = std::move(inhalt->m_bytesAbgeschnitten);
    return Zustand::Gelesen;
}

std::optional<QList<CGebuchteAbrechnung>> CGebuchteAbrechnungen::Lesen(const QByteArray& bytes) {
    std::optional<Inhalt> inhalt = Auslesen(bytes);
    if (!inhalt)
        return std::nullopt;
    return std::move(inhalt->m_arrEintraege);
}

// A last line without its line feed was cut short while it was appended,
// even when its fields look whole: the posting's intent, closed only after
// this line was synced, still says it may be missing.
std::optional<CGebuchteAbrechnungen::Inhalt>
CGebuchteAbrechnungen::Auslesen(const QByteArray& bytes) {
    Inhalt inhalt;
    const qsizetype kopfEnde = bytes.indexOf('\n');
    if (kopfEnde < 0) {
        // An empty file, or one cut short in its first line: nothing entered yet.
        if (kKopfzeile.startsWith(bytes) || kKopfzeile1.startsWith(bytes)) {
            inhalt.m_bytesAbgeschnitten = bytes;
            return inhalt;
        }
        return std::nullopt;
    }
    const QByteArray kopf = bytes.first(kopfEnde);
    if (kopf != kKopfzeile && kopf != kKopfzeile1)
        return std::nullopt;
    const int format = kopf == kKopfzeile1 ? 1 : 2;
    QList<QByteArray> lines = bytes.sliced(kopfEnde + 1).split('\n');
    inhalt.m_bytesAbgeschnitten = lines.takeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (const std::optional<CGebuchteAbrechnung> entry = Zeile(line, format))
            inhalt.m_arrEintraege.append(*entry);
        else
            inhalt.m_arrUebergangen
                << QStringLiteral("Zeile %1: %2").arg(i + 2).arg(line.left(200));
    }
    return inhalt;
}

std::optional<CGebuchteAbrechnung>
CGebuchteAbrechnungen::Suchen(const QString& abrechnungsId) const {
    const QList<CGebuchteAbrechnung> alle = Alle(abrechnungsId);
    if (alle.isEmpty())
        return std::nullopt;
    return alle.last();
}

QList<CGebuchteAbrechnung> CGebuchteAbrechnungen::Alle(const QString& abrechnungsId) const {
    const QString wanted = Feld(abrechnungsId);
    QList<CGebuchteAbrechnung> alle;
    for (const CGebuchteAbrechnung& entry : m_arrEintraege)
        if (entry.m_strAbrechnungsId == wanted)
            alle.append(entry);
    return alle;
}

bool CGebuchteAbrechnungen::Eintragen(const CGebuchteAbrechnung& abrechnung) {
    CGebuchteAbrechnung entry = abrechnung;
    entry.m_strAbrechnungsId = Feld(entry.m_strAbrechnungsId);
    entry.m_strBelegkreis = Feld(entry.m_strBelegkreis);
    entry.m_strTeil = Feld(entry.m_strTeil);
    if (m_strPfad.isEmpty()) {
        m_arrEintraege.append(entry);
        m_strFehler = QStringLiteral("kein Datenordner");
        return false;
    }
    // Another program may have added a posting since this one read the
    // file: read it again inside the lock, so neither entry is lost.
    // The lock file lies beside the register, in a folder that may not exist yet.
    QDir().mkpath(QFileInfo(m_strPfad).path());
    QLockFile sperre(m_strPfad + QStringLiteral(".lock"));
    sperre.setStaleLockTime(30000);
    if (!sperre.tryLock(kSperrWarteMs)) {
        m_arrEintraege.append(entry);
        m_strFehler = sperre.error() == QLockFile::LockFailedError
                          ? QStringLiteral("die Liste ist von einem anderen Programm gesperrt")
                          : QStringLiteral("keine Berechtigung, im Ordner zu schreiben");
        return false;
    }
    const bool gelesen = Laden() == Zustand::Gelesen;
    m_arrEintraege.append(entry);
    if (!gelesen || !AbgeschnitteneZeileBeiseite())
        return false;
    const QByteArray zeile = Text({entry}).sliced(kKopfzeile.size() + 1);
    return Anhaengen(m_nGroesse == 0 ? kKopfzeile + '\n' + zeile : zeile);
}

// The line cut short goes to a file of its own and the register back to
// its last whole line, so the next line starts on a line of its own.
bool CGebuchteAbrechnungen::AbgeschnitteneZeileBeiseite() {
    if (m_bytesAbgeschnitten.isEmpty())
        return true;
    QString grund;
    if (!platform::AppendDurably(AbgeschnittenPfad(), m_bytesAbgeschnitten + '\n', &grund) ||
        !platform::TruncateDurably(m_strPfad, m_nGroesse - m_bytesAbgeschnitten.size(), &grund)) {
        m_strFehler = grund;
        return false;
    }
    m_nGroesse -= m_bytesAbgeschnitten.size();
    m_bytesAbgeschnitten.clear();
    return true;
}

bool CGebuchteAbrechnungen::Anhaengen(const QByteArray& zeile) {
    QString grund;
    if (!platform::AppendDurably(m_strPfad, zeile, &grund)) {
        m_strFehler = grund;
        return false;
    }
    m_nGroesse += zeile.size();
    return true;
}

QByteArray CGebuchteAbrechnungen::Text(const QList<CGebuchteAbrechnung>& eintraege) {
    QByteArray bytes = kKopfzeile + '\n';
    for (const CGebuchteAbrechnung& entry : eintraege) {
        const QStringList fields = {entry.m_strAbrechnungsId,
                                    entry.m_dateGebucht.toString(Qt::ISODate),
                                    entry.m_strBelegkreis,
                                    QString::number(entry.m_nBelegnummer),
                                    entry.m_dateBuchungsdatum.toString(Qt::ISODate),
                                    entry.m_strTeil};
        bytes += fields.join(u'\t').toUtf8() + '\n';
    }
    return bytes;
}

// Only where two registers are merged into one: the whole list at once.
bool CGebuchteAbrechnungen::Schreiben() {
    if (m_strPfad.isEmpty() || !QDir().mkpath(QFileInfo(m_strPfad).path()))
        return false;
    const QByteArray bytes = Text(m_arrEintraege);
    QSaveFile file(m_strPfad);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
