// A seller's year in one run against the running fibulon: 26 synthetic
// settlements with 1,000,000 rows in all (--zeilen N for fewer), read,
// checked and posted by the run, against reading and posting each of them
// alone through the same code, each in a process of its own so that its
// peak memory is its own: the high-water mark of its own address space
// (VmHWM), which getrusage is not: a spawned child's ru_maxrss starts from
// the spawning process's, whose year of generated reports would hide it.
//   time:   run <= 1.2 x the sum of the settlements alone
//   memory: run <= 1.5 x the largest settlement alone
// And the progress dialog of "Alle neuen buchen" (offscreen): the longest
// gap between two of its repaints while the run posts.
//
// Not a Google Benchmark loop: one run of a year takes long enough to be
// timed on its own, and the processes must start afresh for their peaks.
#include "dialogs/abrechnungen_dlg.h"
#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/stapel_lauf.h"
#include "jahreslauf/stapel_rueckfragen.h"
#include "posting/buchungs_absichten.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_einsteller.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/import_konten_vorgabe.h"
#include "support/jahres_berichte.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kAbrechnungen = 26;
constexpr double kZielZeit = 1.2;
constexpr double kZielSpeicher = 1.5;

CStapelVorgaben Vorgaben() {
    CStapelVorgaben v;
    v.m_konten = CImportKontenVorgabe::Aus(v.m_einstellungen, QStringLiteral("8400"));
    v.m_strBelegkreis = QStringLiteral("AZ");
    return v;
}

// Settlement k of the year 2010 (14 days each, from 1 January), its rows
// split so that every fourth one crosses a month end; three rows an item.
QByteArray Abrechnung(int k, int zeilen) {
    const QDate beginn = QDate(2010, 1, 1).addDays(14 * k);
    testreport::Report r =
        jahresberichte::Bericht("", beginn, beginn.addDays(13), beginn.addDays(14), "");
    r.settlementId = QStringLiteral("2010%1").arg(k + 1, 7, 10, QLatin1Char('0'));
    const int artikel = std::max(1, zeilen / 3);
    qint64 summe = 0;
    for (int i = 0; i < artikel; ++i) {
        const QString order = QStringLiteral("302-%1-%2")
                                  .arg(k, 7, 10, QLatin1Char('0'))
                                  .arg(i, 7, 10, QLatin1Char('0'));
        testreport::Append(r.rows, jahresberichte::Artikel(order, "8,40", "1,60", "-1,50",
                                                           beginn.addDays(i % 14)));
        summe += 850;
    }
    r.total = QStringLiteral("%1,%2").arg(summe / 100).arg(summe % 100, 2, 10, QLatin1Char('0'));
    return r.Utf8();
}

struct Kind {
    double sekunden = 0;
    long rssKb = 0;
    long seitenfehler = 0;
    bool ok = false;
};

// The child's peak memory in kB, as its own address space saw it.
long SpitzeKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : status.readAll().split('\n'))
        if (zeile.startsWith("VmHWM:"))
            return zeile.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Pages the child's own address space was given (minor page faults): a
// process of its own per settlement gets its heap from the kernel afresh
// each time, where one run reuses what it freed.
long Seitenfehler() {
    rusage verbrauch{};
    getrusage(RUSAGE_SELF, &verbrauch);
    return verbrauch.ru_minflt;
}

// What a child prints last: its time, its peak memory and its page faults.
void Ausgeben(double wert) {
    std::printf("%f %ld %ld\n", wert, SpitzeKb(), Seitenfehler());
}

// Runs this program again with the arguments, on the bus and with the data
// folder given; its own time and peak memory (printed).
Kind Starten(const char* selbst, const QStringList& argumente, const QString& bus,
             const QString& daten) {
    std::vector<QByteArray> args{QByteArray(selbst)};
    for (const QString& a : argumente)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env{"DBUS_SESSION_BUS_ADDRESS=" + bus.toLocal8Bit(),
                                "XDG_DATA_HOME=" + daten.toLocal8Bit(),
                                "HOME=" + daten.toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int rohr[2];
    Kind kind;
    if (pipe(rohr) != 0)
        return kind;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    pid_t pid = 0;
    const int fehler = posix_spawn(&pid, selbst, &aktionen, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    close(rohr[1]);
    if (fehler != 0) {
        close(rohr[0]);
        return kind;
    }
    QByteArray ausgabe;
    char puffer[256];
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;)
        ausgabe.append(puffer, n);
    close(rohr[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> werte = ausgabe.trimmed().split(' ');
    kind.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && werte.size() == 3;
    kind.sekunden = werte.value(0).toDouble();
    kind.rssKb = werte.value(1).toLong();
    kind.seitenfehler = werte.value(2).toLong();
    return kind;
}

bool Anhaengen(HostDocument& document, HostBookingInterface& booking) {
    return document.AttachRunning() &&
           booking.AttachDispatch(document, document.GetBookingInterface());
}

// Child: one settlement read and posted as the run posts it, alone.
int Allein(const QString& datei) {
    HostDocument document;
    HostBookingInterface booking;
    if (!Anhaengen(document, booking))
        return 1;
    const CStapelVorgaben vorgaben = Vorgaben();
    CAbrechnungsBuchung register_;
    CBuchungsAbsichten absichten;
    QElapsedTimer uhr;
    uhr.start();
    QString fehler;
    const std::optional<CAbrechnungsPlan> plan =
        CAbrechnungsPlan::Lesen(datei, QString(), vorgaben, fehler);
    if (!plan)
        return 1;
    CStapelRueckfragen fragen;
    CPlanEinsteller einsteller(document, booking, fragen, &absichten);
    if (einsteller.Einstellen(plan->m_plan, plan->m_eingabe, &register_) !=
        CPlanEinsteller::Ergebnis::Gebucht)
        return 1;
    Ausgeben(uhr.nsecsElapsed() * 1e-9);
    return 0;
}

// Child: the whole year in one run, as saldino --alle-buchen runs it.
int Lauf(const QString& ordner) {
    HostDocument document;
    HostBookingInterface booking;
    if (!Anhaengen(document, booking))
        return 1;
    const CStapelVorgaben vorgaben = Vorgaben();
    CAbrechnungsBuchung register_;
    CBuchungsAbsichten absichten;
    QElapsedTimer uhr;
    uhr.start();
    CAbrechnungsStapel stapel(vorgaben, register_, &absichten);
    CStapelLauf lauf(document, booking, stapel, vorgaben, register_, &absichten);
    stapel.Einlesen({ordner}, lauf.Pruefer());
    if (lauf.Buchen() != CStapelLauf::Ende::Fertig)
        return 1;
    for (const CStapelEintrag& e : stapel.Eintraege())
        if (e.m_zustand != CStapelEintrag::Zustand::Gebucht)
            return 1;
    Ausgeben(uhr.nsecsElapsed() * 1e-9);
    return 0;
}

// Child: the dialog's run, its progress dialog's repaints timed.
class Malzeiten : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 jetzt = m_uhr.nsecsElapsed();
            if (m_letzte >= 0)
                m_groessteLuecke = std::max(m_groessteLuecke, jetzt - m_letzte);
            m_letzte = jetzt;
        }
        return false;
    }
    QElapsedTimer m_uhr;
    qint64 m_letzte = -1;
    qint64 m_groessteLuecke = 0;
};

int Dialog(int& argc, char** argv, const QString& ordner) {
    QApplication app(argc, argv);
    HostDocument document;
    HostBookingInterface booking;
    if (!Anhaengen(document, booking))
        return 1;
    CAbrechnungsBuchung register_;
    CBuchungsAbsichten absichten;
    // The revenue account as the settings name it; everything else by default.
    const QString einstellungen = QDir::home().filePath(QStringLiteral("settings.ini"));
    jahresberichte::Schreiben(QDir::home(), QStringLiteral("settings.ini"),
                              "[Eingabe Einzelproduktverkauf]\nErl\xc3\xb6skonto/Debitor=8400\n");
    CAbrechnungenDlg liste(document, booking, register_, absichten, einstellungen, {"AZ"});
    liste.show();
    liste.Einlesen({ordner});
    Malzeiten zeiten;
    zeiten.m_uhr.start();
    QObject::connect(&liste, &CAbrechnungenDlg::FortschrittGezeigt, [&] {
        if (liste.m_fortschritt && zeiten.m_letzte < 0)
            liste.m_fortschritt->installEventFilter(&zeiten);
    });
    liste.m_comboBelegkreis->setCurrentIndex(1);
    liste.OnAlleNeuenBuchen();
    for (const CStapelEintrag& e : liste.Stapel().Eintraege())
        if (e.m_zustand != CStapelEintrag::Zustand::Gebucht)
            return 1;
    Ausgeben(zeiten.m_groessteLuecke * 1e-6);
    return 0;
}

int Treiber(const char* selbst, int zeilen) {
    QTemporaryDir ordner;
    QDir berichte(ordner.path());
    int groesste = 0;
    for (int k = 0; k < kAbrechnungen; ++k) {
        // Uneven sizes, as a year's are: the largest twice the smallest.
        const int diese = zeilen / kAbrechnungen * (2 + k % 3) / 3;
        jahresberichte::Schreiben(
            berichte, QStringLiteral("abrechnung-%1.txt").arg(k, 2, 10, QLatin1Char('0')),
            Abrechnung(k, diese));
        groesste = std::max(groesste, diese);
    }
    PrivateBus bus;
    PrivateBusOptions optionen;
    optionen.books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
    optionen.makeDefaultBus = false;
    if (!bus.Start(optionen)) {
        std::fprintf(stderr, "fibulon startet nicht\n");
        return 1;
    }
    QTemporaryDir alleinDaten, laufDaten, dialogDaten;
    double summe = 0;
    long groessterRss = 0;
    long seitenfehler = 0;
    for (const QString& datei : berichte.entryList(QDir::Files, QDir::Name)) {
        const Kind k = Starten(selbst, {"--allein", berichte.filePath(datei)}, bus.Address(),
                               alleinDaten.path());
        if (!k.ok) {
            std::fprintf(stderr, "%s allein: gescheitert\n", qPrintable(datei));
            return 1;
        }
        summe += k.sekunden;
        groessterRss = std::max(groessterRss, k.rssKb);
        seitenfehler += k.seitenfehler;
    }
    const Kind lauf = Starten(selbst, {"--lauf", berichte.path()}, bus.Address(), laufDaten.path());
    const Kind dialog =
        Starten(selbst, {"--dialog", berichte.path()}, bus.Address(), dialogDaten.path());
    if (!lauf.ok || !dialog.ok) {
        std::fprintf(stderr, "der Lauf ist gescheitert\n");
        return 1;
    }
    std::printf("%d Abrechnungen, %d Zeilen (größte %d)\n", kAbrechnungen, zeilen, groesste);
    std::printf("Zeit:     einzeln zusammen %.2f s, ein Lauf %.2f s: %.2f x (Ziel <= %.1f)\n",
                summe, lauf.sekunden, lauf.sekunden / summe, kZielZeit);
    std::printf("Speicher: größte einzeln %ld kB, ein Lauf %ld kB: %.2f x (Ziel <= %.1f)\n",
                groessterRss, lauf.rssKb, static_cast<double>(lauf.rssKb) / groessterRss,
                kZielSpeicher);
    std::printf("Seitenfehler: einzeln zusammen %ld, ein Lauf %ld\n", seitenfehler,
                lauf.seitenfehler);
    std::printf("Fortschritt: längste Lücke zwischen zwei Neuzeichnungen %.0f ms (Ziel <= 100)\n",
                dialog.sekunden);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--allein") == 0) {
        QCoreApplication app(argc, argv);
        return Allein(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--lauf") == 0) {
        QCoreApplication app(argc, argv);
        return Lauf(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--dialog") == 0) {
        const QString ordner = QString::fromLocal8Bit(argv[2]);
        return Dialog(argc, argv, ordner);
    }
    int zeilen = 1000000;
    if (argc == 3 && std::strcmp(argv[1], "--zeilen") == 0)
        zeilen = std::atoi(argv[2]);
    QCoreApplication app(argc, argv);
    return Treiber("/proc/self/exe", zeilen);
}
