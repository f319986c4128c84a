#include "posting/buchungs_absichten.h"

#include "platform/bounded_read.h"
#include "platform/durable_file.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <atomic>
#include <utility>

namespace {

const QByteArray kKopfzeile = "Saldino: Buchungsabsichten 1\n";
const QString kDateiname = QStringLiteral("buchungsabsichten.txt");
constexpr char kDatum[] = "yyyy-MM-dd";
// Far beyond a file of open intents: each line is about 100 bytes.
constexpr qint64 kGroessteDatei = 16 * 1024 * 1024;
constexpr int kSperrWarteMs = 5000;

// Tabs and line feeds would break the file's lines; they become blanks.
QString Feld(const QString& text) {
    QString feld = text;
    for (QChar& c : feld)
        if (c == u'\t' || c == u'\n')
            c = u' ';
    return feld;
}

std::optional<CBuchungsAbsicht> OffeneZeile(const QStringList& f) {
    if (f.size() != 9 || f[1].isEmpty())
        return std::nullopt;
    CBuchungsAbsicht a;
    a.m_strKennung = f[1];
    a.m_strAbrechnungsId = f[2];
    const qsizetype strich = f[3].indexOf(u'/');
    bool teil = false, teile = false, nummer = false, cent = false;
    a.m_nTeil = QStringView(f[3]).first(qMax<qsizetype>(strich, 0)).toInt(&teil);
    a.m_nTeile = QStringView(f[3]).sliced(strich + 1).toInt(&teile);
    a.m_strBelegkreis = f[4];
    a.m_nBelegnummer = f[5].toInt(&nummer);
    a.m_dateBuchungsdatum = QDate::fromString(f[6], QLatin1String(kDatum));
    a.m_betrag = CCentBetrag(f[7].toLongLong(&cent));
    a.m_dateVorgemerkt = QDate::fromString(f[8], QLatin1String(kDatum));
    if (strich < 0 || !teil || !teile || !nummer || !cent || !a.m_dateBuchungsdatum.isValid())
        return std::nullopt;
    return a;
}

} // namespace

bool CBuchungsAbsicht::GleicherTeil(const CPlanBuchung& buchung) const {
    return m_strAbrechnungsId == Feld(buchung.m_strAbrechnungsId) && m_nTeil == buchung.m_nTeil &&
           m_nTeile == buchung.m_nTeile && m_dateBuchungsdatum == buchung.m_dateBuchungsdatum &&
           m_betrag == buchung.m_betrag;
}

CBuchungsAbsichten::CBuchungsAbsichten(QString pfad) : m_strPfad(std::move(pfad)) {}

QString CBuchungsAbsichten::StandardPfad() {
    const QString folder = platform::SaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + kDateiname;
}

QString CBuchungsAbsichten::Pfad() const {
    return m_strPfad ? *m_strPfad : StandardPfad();
}

std::optional<QList<CBuchungsAbsicht>> CBuchungsAbsichten::OffeneAus(const QByteArray& bytes) {
    if (!bytes.startsWith(kKopfzeile)) {
        // A file cut short while its first line was written holds nothing yet.
        if (kKopfzeile.startsWith(bytes))
            return QList<CBuchungsAbsicht>();
        return std::nullopt;
    }
    QList<CBuchungsAbsicht> offene;
    // The last piece is either empty or a line cut short: never read.
    const QList<QByteArray> zeilen = bytes.sliced(kKopfzeile.size()).split('\n');
    for (qsizetype i = 0; i + 1 < zeilen.size(); ++i) {
        const QStringList f = QString::fromUtf8(zeilen[i]).split(u'\t');
        if (f.value(0) == QLatin1String("offen")) {
            if (std::optional<CBuchungsAbsicht> a = OffeneZeile(f))
                offene.append(std::move(*a));
        } else if (f.value(0) == QLatin1String("erledigt") && f.size() == 3) {
            offene.removeIf([&](const CBuchungsAbsicht& a) { return a.m_strKennung == f[1]; });
        }
    }
    return offene;
}

QByteArray CBuchungsAbsichten::Zeile(const CBuchungsAbsicht& a) {
    const QStringList f = {QStringLiteral("offen"),
                           Feld(a.m_strKennung),
                           Feld(a.m_strAbrechnungsId),
                           QStringLiteral("%1/%2").arg(a.m_nTeil).arg(a.m_nTeile),
                           Feld(a.m_strBelegkreis),
                           QString::number(a.m_nBelegnummer),
                           a.m_dateBuchungsdatum.toString(QLatin1String(kDatum)),
                           QString::number(a.m_betrag.Cent()),
                           a.m_dateVorgemerkt.toString(QLatin1String(kDatum))};
    return f.join(u'\t').toUtf8() + '\n';
}

// The file as it is now: empty when there is none yet.
std::optional<QByteArray> CBuchungsAbsichten::Lesen() {
    const QString pfad = Pfad();
    const QFileInfo info(pfad);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    QString grund;
    if (!info.isFile())
        grund = QStringLiteral("an dieser Stelle steht keine Datei");
    else if (info.size() > kGroessteDatei)
        grund = QStringLiteral("die Datei ist zu groß");
    QFile file(pfad);
    if (grund.isEmpty() && platform::CanOpenForReading(pfad, &grund) &&
        !file.open(QIODevice::ReadOnly))
        grund = file.errorString();
    if (!grund.isEmpty()) {
        m_strFehler = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(pfad), grund);
        return std::nullopt;
    }
    return platform::ReadAtMost(file, kGroessteDatei + 1);
}

std::optional<QList<CBuchungsAbsicht>> CBuchungsAbsichten::Offene() {
    m_strFehler.clear();
    if (Pfad().isEmpty())
        return QList<CBuchungsAbsicht>();
    const std::optional<QByteArray> bytes = Lesen();
    if (!bytes)
        return std::nullopt;
    std::optional<QList<CBuchungsAbsicht>> offene = OffeneAus(*bytes);
    if (!offene)
        m_strFehler = QStringLiteral("%1 (die Datei stammt nicht von Saldino oder ist beschädigt)")
                          .arg(QDir::toNativeSeparators(Pfad()));
    return offene;
}

std::optional<std::optional<CBuchungsAbsicht>>
CBuchungsAbsichten::OffeneFuer(const CPlanBuchung& buchung) {
    const std::optional<QList<CBuchungsAbsicht>> offene = Offene();
    if (!offene)
        return std::nullopt;
    for (const CBuchungsAbsicht& a : *offene)
        if (a.GleicherTeil(buchung))
            return std::optional<CBuchungsAbsicht>(a);
    return std::optional<CBuchungsAbsicht>();
}

QString CBuchungsAbsichten::NeueKennung() const {
    static std::atomic<int> zaehler{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QCoreApplication::applicationPid())
        .arg(++zaehler);
}

QString CBuchungsAbsichten::Vormerken(const CPlanBuchung& buchung) {
    if (Pfad().isEmpty()) {
        m_strFehler = QStringLiteral("(kein Datenordner)");
        return QString();
    }
    const std::optional<QList<CBuchungsAbsicht>> offene = Offene();
    if (!offene)
        return QString();
    QByteArray zeilen;
    for (const CBuchungsAbsicht& a : *offene)
        if (a.GleicherTeil(buchung))
            zeilen += "erledigt\t" + a.m_strKennung.toUtf8() + "\tersetzt\n";
    CBuchungsAbsicht absicht;
    absicht.m_strKennung = NeueKennung();
    absicht.m_strAbrechnungsId = buchung.m_strAbrechnungsId;
    absicht.m_nTeil = buchung.m_nTeil;
    absicht.m_nTeile = buchung.m_nTeile;
    absicht.m_strBelegkreis = buchung.m_strBelegkreis.trimmed();
    absicht.m_nBelegnummer = buchung.m_nBelegnummer;
    absicht.m_dateBuchungsdatum = buchung.m_dateBuchungsdatum;
    absicht.m_betrag = buchung.m_betrag;
    absicht.m_dateVorgemerkt = QDate::currentDate();
    zeilen += Zeile(absicht);
    if (!Anhaengen(zeilen))
        return QString();
    return absicht.m_strKennung;
}

bool CBuchungsAbsichten::Schliessen(const QString& kennung, const QString& wie) {
    if (kennung.isEmpty() || Pfad().isEmpty())
        return true;
    if (!Anhaengen("erledigt\t" + Feld(kennung).toUtf8() + '\t' + wie.toUtf8() + '\n'))
        return false;
    Kuerzen();
    return true;
}

// Under a lock file: a second program (the year run, say) appends and cuts
// the same file.
bool CBuchungsAbsichten::Anhaengen(const QByteArray& zeilen) {
    const QString pfad = Pfad();
    QString grund;
    if (!QDir().mkpath(QFileInfo(pfad).path())) {
        m_strFehler = QStringLiteral("%1 (der Ordner kann nicht angelegt werden)")
                          .arg(QDir::toNativeSeparators(pfad));
        return false;
    }
    QLockFile sperre(pfad + QStringLiteral(".lock"));
    sperre.setStaleLockTime(30000);
    if (!sperre.tryLock(kSperrWarteMs)) {
        m_strFehler = QStringLiteral("%1 (%2)").arg(
            QDir::toNativeSeparators(pfad),
            sperre.error() == QLockFile::LockFailedError
                ? QStringLiteral("die Datei ist von einem anderen Programm gesperrt")
                : QStringLiteral("keine Berechtigung, im Ordner zu schreiben"));
        return false;
    }
    const std::optional<QByteArray> bytes = Lesen();
    if (!bytes)
        return false;
    if (!bytes->isEmpty() && !OffeneAus(*bytes)) {
        m_strFehler = QStringLiteral("%1 (die Datei stammt nicht von Saldino oder ist beschädigt)")
                          .arg(QDir::toNativeSeparators(pfad));
        return false;
    }
    QByteArray neu;
    if (!bytes->startsWith(kKopfzeile)) {
        // No file yet, or only a first line cut short: it starts afresh.
        if (!bytes->isEmpty() && !platform::TruncateDurably(pfad, 0, &grund)) {
            m_strFehler = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(pfad), grund);
            return false;
        }
        neu = kKopfzeile;
    } else if (!bytes->endsWith('\n')) {
        neu = "\n"; // a line cut short stays a line of its own, never read
    }
    neu += zeilen;
    if (!platform::AppendDurably(pfad, neu, &grund)) {
        m_strFehler = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(pfad), grund);
        return false;
    }
    return true;
}

// Nothing open any more: the file goes back to its first line, so it never
// grows without end. A failure here loses nothing.
void CBuchungsAbsichten::Kuerzen() {
    const QString pfad = Pfad();
    QLockFile sperre(pfad + QStringLiteral(".lock"));
    if (!sperre.tryLock(kSperrWarteMs))
        return;
    const std::optional<QByteArray> bytes = Lesen();
    if (!bytes || !bytes->startsWith(kKopfzeile) || bytes->size() == kKopfzeile.size())
        return;
    const std::optional<QList<CBuchungsAbsicht>> offene = OffeneAus(*bytes);
    if (offene && offene->isEmpty())
        platform::TruncateDurably(pfad, kKopfzeile.size());
}
