// The built saldino program itself, started as a user starts it, under Xvfb:
// the three ways it ends give their exit codes, with or without options on
// the command line, and a file named on the command line is read once the
// main dialog is up. The boxes are answered and the dialog is closed with the
// keyboard through xdotool.
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/waiting.h"

#include "sales/entwurf.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QString kSaldino = QStringLiteral(SALDINO_OUTPUT_DIR "/saldino");

// An X server of the test's own, on the first free display.
class XvfbDisplay {
public:
    ~XvfbDisplay() { waiting::Kill(m_server); }

    bool Start() {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!waiting::ForStart(m_server))
            return false;
        QDeadlineTimer deadline(waiting::kEventLimitMs);
        while (!m_server.canReadLine() && !deadline.hasExpired() &&
               m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(waiting::kPollIntervalMs);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (number.isEmpty())
            return false;
        m_display = u':' + number;
        // The number is written before every client is welcome: a program
        // started at once could find no display and end within a second.
        return waiting::Until(
            [&] { return !Xdotool({QStringLiteral("getdisplaygeometry")}).isEmpty(); });
    }

    const QString& Name() const { return m_display; }

    // xdotool on this display; its output, trimmed.
    QString Xdotool(const QStringList& arguments) const {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!waiting::ForExit(xdotool))
            waiting::Kill(xdotool);
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }

private:
    QProcess m_server;
    QString m_display;
};

enum class Situation { NoBus, HostRegisteredNotRunning, HostRunning };

struct ExitCase {
    const char* name;
    Situation situation;
    // Keys that end the program once its first window is up; those in the
    // menu go once a menu has opened above it.
    QStringList keys;
    QStringList keysInMenu;
    // The first window is a box (else the main dialog).
    bool firstWindowIsBox;
    int exitCode;
};

struct Arguments {
    const char* name;
    QStringList arguments;
};

class SaldinoProgram : public ::testing::TestWithParam<std::tuple<ExitCase, Arguments>> {
public:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        s_display = std::make_unique<XvfbDisplay>();
        if (!s_display->Start())
            s_display.reset();
    }
    static void TearDownTestSuite() { s_display.reset(); }

protected:
    // The visible windows of the process; waits until there are at least
    // count, or the process has ended (which QProcess learns from the event
    // loop).
    QStringList WaitForWindows(const QProcess& process, int count = 1) {
        QStringList windows;
        waiting::UntilProcessingEvents([&] {
            windows = VisibleWindows(process.processId());
            return windows.size() >= count || process.state() == QProcess::NotRunning;
        });
        return windows;
    }

    // Waits until the process shows exactly count visible windows (one has
    // closed, say); the windows then.
    QStringList WaitForWindowCount(const QProcess& process, int count) {
        QStringList windows;
        waiting::UntilProcessingEvents([&] {
            windows = VisibleWindows(process.processId());
            return windows.size() == count || process.state() == QProcess::NotRunning;
        });
        return windows;
    }

    QStringList VisibleWindows(qint64 pid) {
        if (pid <= 0)
            return {};
        const QString found =
            s_display->Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(pid)});
        return found.isEmpty() ? QStringList() : found.split(u'\n');
    }

    void PressKeys(const QStringList& keys) {
        for (const QString& key : keys) {
            s_display->Xdotool({QStringLiteral("key"), key});
            QThread::msleep(100);
        }
    }

    // saldino on the test display, with env for the rest (bus, folders).
    bool StartOnDisplay(QProcess& saldino, QProcessEnvironment env, const QStringList& arguments) {
        env.insert(QStringLiteral("DISPLAY"), s_display->Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        saldino.setProcessEnvironment(env);
        saldino.setStandardOutputFile(QProcess::nullDevice());
        saldino.setStandardErrorFile(QProcess::nullDevice());
        saldino.start(kSaldino, arguments);
        return waiting::ForStart(saldino);
    }

    // False when saldino did not end in time; it is killed then.
    static bool WaitForEnd(QProcess& saldino) {
        if (waiting::ForExit(saldino))
            return true;
        waiting::Kill(saldino);
        return false;
    }

    // Height in pixels of a window.
    int WindowHeight(const QString& window) {
        const QString geometry = s_display->Xdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : geometry.split(u'\n')) {
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                return line.mid(7).toInt();
        }
        return -1;
    }

    static std::unique_ptr<XvfbDisplay> s_display;
};

std::unique_ptr<XvfbDisplay> SaldinoProgram::s_display;

TEST_P(SaldinoProgram, EndsWithTheExitCodeOfItsWay) {
    if (!s_display)
        GTEST_SKIP() << "no Xvfb or xdotool";
    const auto& [way, args] = GetParam();

    PrivateBus bus;
    QTemporaryDir user;
    QProcessEnvironment env;
    if (way.situation == Situation::NoBus) {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=%1/no-bus").arg(user.path()));
        env.insert(QStringLiteral("HOME"), user.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.path() + QStringLiteral("/config"));
    } else {
        ASSERT_TRUE(bus.Start(way.situation == Situation::HostRunning
                                  ? HostState::Running
                                  : HostState::RegisteredNotRunning));
        env = bus.ProcessEnvironment();
    }
    QProcess saldino;
    ASSERT_TRUE(StartOnDisplay(saldino, env, args.arguments));

    const QStringList windows = WaitForWindows(saldino);
    ASSERT_EQ(windows.size(), 1) << windows.join(u' ').toStdString();
    // A box is a few lines high; the main dialog several hundred pixels.
    const int height = WindowHeight(windows[0]);
    if (way.firstWindowIsBox) {
        EXPECT_LT(height, 200);
    } else {
        EXPECT_GT(height, 400);
    }

    // No window manager here: the window gets the keyboard explicitly.
    s_display->Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows[0]});
    PressKeys(way.keys);
    if (!way.keysInMenu.isEmpty()) {
        ASSERT_EQ(WaitForWindows(saldino, 2).size(), 2) << "no menu opened";
        PressKeys(way.keysInMenu);
    }
    ASSERT_TRUE(WaitForEnd(saldino)) << "saldino did not end";
    EXPECT_EQ(saldino.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saldino.exitCode(), way.exitCode);
    if (way.situation == Situation::HostRegisteredNotRunning) {
        EXPECT_FALSE(bus.IsHostRunning()) << "saldino started the host";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaldinoProgram,
    ::testing::Combine(
        ::testing::Values(
            // String 100 in a box, no main dialog.
            ExitCase{"NoBus", Situation::NoBus, {QStringLiteral("Return")}, {}, true, 2},
            ExitCase{"HostNotRunning",
                     Situation::HostRegisteredNotRunning,
                     {QStringLiteral("Return")},
                     {},
                     true,
                     1},
            // Closed through the window menu (Alt+Space, "Schließen").
            ExitCase{"Closed",
                     Situation::HostRunning,
                     {QStringLiteral("alt+space")},
                     {QStringLiteral("Down"), QStringLiteral("Return")},
                     false,
                     0}),
        ::testing::Values(Arguments{"NoArguments", {}},
                          // Options are ignored; a word that is no option names a report
                          // to read (ReportFileIsReadOnceTheDialogIsUp).
                          Arguments{"Options",
                                    {QStringLiteral("--help"), QStringLiteral("-Embedding"),
                                     QStringLiteral("--books=/nonexistent/other.ini"),
                                     QStringLiteral("-x")}})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// "saldino FILE": the main dialog comes up first (after the host check), then
// the file is read; a file that is no report gets its message over the dialog.
TEST_F(SaldinoProgram, ReportFileIsReadOnceTheDialogIsUp) {
    if (!s_display)
        GTEST_SKIP() << "no Xvfb or xdotool";
    PrivateBus bus;
    ASSERT_TRUE(bus.Start(HostState::Running));
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/abrechnung.txt");
    {
        QFile report(file);
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("Das ist keine Abrechnung.\n");
    }
    QProcess saldino;
    ASSERT_TRUE(StartOnDisplay(saldino, bus.ProcessEnvironment(), {file}));

    // The dialog and, above it, the box.
    const QStringList windows = WaitForWindows(saldino, 2);
    ASSERT_EQ(windows.size(), 2) << windows.join(u' ').toStdString();
    QString box;
    int dialogs = 0;
    for (const QString& window : windows) {
        if (WindowHeight(window) > 400)
            ++dialogs;
        else
            box = window;
    }
    EXPECT_EQ(dialogs, 1);
    ASSERT_FALSE(box.isEmpty());
    s_display->Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    PressKeys({QStringLiteral("Return")});
    const QStringList left = WaitForWindowCount(saldino, 1);
    ASSERT_EQ(left.size(), 1);
    s_display->Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), left[0]});
    PressKeys({QStringLiteral("alt+space")});
    ASSERT_EQ(WaitForWindows(saldino, 2).size(), 2) << "no menu opened";
    PressKeys({QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitForEnd(saldino)) << "saldino did not end";
    EXPECT_EQ(saldino.exitCode(), 0);
}

// One Saldino per user. A second start, plain or with a report file, brings
// the first forward and ends by itself with code 0 before it shows anything
// or looks at the draft: it used to offer the first one's live draft and
// delete it on "Nein". The first reads the file the second was given.
TEST_F(SaldinoProgram, SecondStartBringsTheFirstForwardAndEnds) {
    if (!s_display)
        GTEST_SKIP() << "no Xvfb or xdotool";
    PrivateBus bus;
    ASSERT_TRUE(bus.Start(HostState::Running));
    const QProcessEnvironment env = bus.ProcessEnvironment();
    QProcess first;
    ASSERT_TRUE(StartOnDisplay(first, env, {}));
    const QStringList windows = WaitForWindows(first);
    ASSERT_EQ(windows.size(), 1) << windows.join(u' ').toStdString();

    // The draft of the first's work, as its keeper writes it after a change.
    const QString draftPath =
        env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/saldino/entwurf.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(draftPath).absolutePath()));
    CEntwurf entwurf;
    entwurf.m_strUeberwiesen = QStringLiteral("17,00");
    CVerkaufData verkauf;
    verkauf.m_strVerkaufspreis = QStringLiteral("20,00");
    verkauf.m_strKonto = QStringLiteral("8400");
    verkauf.m_strBuchungstext = QStringLiteral("Buch");
    verkauf.m_nVerkaufNr = 1;
    entwurf.m_arrVerkaeufe = {verkauf};
    entwurf.m_dateBuchungsdatum = QDate(2010, 3, 15);
    const QByteArray draft = EntwurfSchreiben(entwurf).value_or(QByteArray());
    ASSERT_TRUE(EntwurfLesen(draft).has_value());
    {
        QFile file(draftPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(draft), draft.size());
    }
    const QDateTime draftWritten = QFileInfo(draftPath).lastModified();

    // The keyboard elsewhere, so that coming forward shows.
    const QString root =
        s_display->Xdotool({QStringLiteral("search"), QStringLiteral("--maxdepth"),
                            QStringLiteral("0"), QStringLiteral("--name"), QString()});
    ASSERT_FALSE(root.isEmpty());
    s_display->Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), root});
    ASSERT_NE(s_display->Xdotool({QStringLiteral("getwindowfocus")}), windows[0]);
    // The X server ignores a focus request older than the last focus change;
    // the pointer passing over the window gives the first a newer time, as it
    // would on any desktop (with a window manager the request goes there).
    s_display->Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windows[0],
                        QStringLiteral("20"), QStringLiteral("20")});
    ASSERT_EQ(s_display->Xdotool({QStringLiteral("getwindowfocus")}), root);

    QProcess second;
    ASSERT_TRUE(StartOnDisplay(second, env, {}));
    ASSERT_TRUE(WaitForEnd(second)) << "the second saldino did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    waiting::Until(
        [&] { return s_display->Xdotool({QStringLiteral("getwindowfocus")}) == windows[0]; });
    EXPECT_EQ(s_display->Xdotool({QStringLiteral("getwindowfocus")}), windows[0])
        << "not brought forward";

    // A report file named at the second start is read by the first: this one
    // is no report, so the first says so in a box over its dialog.
    QTemporaryDir folder;
    QFile report(folder.path() + QStringLiteral("/abrechnung.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("Das ist keine Abrechnung.\n");
    report.close();
    QProcess third;
    ASSERT_TRUE(StartOnDisplay(third, env, {report.fileName()}));
    ASSERT_TRUE(WaitForEnd(third)) << "the third saldino did not end";
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(WaitForWindows(first, 2).size(), 2) << "the first did not read the file";

    QFile after(draftPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << "the draft is gone";
    EXPECT_EQ(after.readAll(), draft);
    EXPECT_EQ(QFileInfo(draftPath).lastModified(), draftWritten);
    EXPECT_EQ(first.state(), QProcess::Running);
    waiting::Kill(first);
}

} // namespace
