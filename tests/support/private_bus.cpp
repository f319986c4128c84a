/*
 * Runs a dbus-daemon and fibulon as child processes out of one temporary folder and lets tests
 * steer and question them. Start builds things in the order they depend on each other: folder,
 * books, service file, daemon, connection of the test, and the host last. The host may be our own
 * child (m_host) or a process the daemon launched from the service file, so its state is judged
 * mainly by who owns its bus name. Answers come back in two ways: as replies to diagnostic calls
 * over the test's connection, and as the printed output of separate short fibulon runs on the same
 * data folder.
 */
#include "support/private_bus.h"

#include "platform/host_bus.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "support/waiting.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/prctl.h>

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Also bounds the waits for a process to end and for a whole run of fibulon --list or --check.
constexpr int kStartTimeoutMs = waiting::kEventLimitMs;
constexpr int kPollIntervalMs = 5;

// Numbers the connection names. QtDBus keeps connections in one table per process, by name, so two
// buses in one test program must not share a name.
std::atomic<int> g_busCounter{0};

#ifdef FIBULON_EXE
const QString kFibulon = QStringLiteral(FIBULON_EXE);
#else
// The tests still compile without the program; Start then fails with a message before it creates a
// folder.
const QString kFibulon;
#endif

// Children die with the test program, even when it crashes.
void DieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray utf8 = text.toUtf8();
    // QFile buffers, so a full disk may show only in the flush; a short write counts as failure
    // too.
    return file.write(utf8) == utf8.size() && file.flush();
}

// A missing file reads like an empty one. That suits the callers, which read logs that may not
// exist yet.
QString ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// One argument of an Exec line, quoted as the bus daemon's shell-like parser
// reads it.
QString QuoteExecArgument(const QString& argument) {
    // Inside single quotes the shell knows no escape, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    QString quoted = argument;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

BooksDescription BooksDescription::Default() {
    BooksDescription books;
    books.accounts = {
        {1000, QStringLiteral("Kasse"), 2, 5, 0, 0},
        {1200, QStringLiteral("Bank"), 2, 5, 0, 0},
        {1800, QStringLiteral("Privatentnahmen"), 2, 0, 0, 0},
        // Exchange differences of settlements in other currencies.
        {2150, QStringLiteral("Aufwendungen aus der Währungsumrechnung"), 1, 0, 0, 0},
        {2660, QStringLiteral("Erträge aus der Währungsumrechnung"), 1, 0, 0, 0},
        {3100, QStringLiteral("Fremdleistungen"), 1, 0, 0, 0},
        {3106, QStringLiteral("Fremdleistungen 19 % Vorsteuer"), 1, 0, 1, 19},
        {3125, QStringLiteral("Leistungen ausländischer Unternehmer 19 %"), 1, 0, 1, 19},
        {4971, QStringLiteral("Gebühren Ausland"), 1, 0, 0, 19},
        {8300, QStringLiteral("Erlöse 7 % USt"), 0, 0, 1, 7},
        {8400, QStringLiteral("Erlöse 19 % USt"), 0, 0, 1, 19},
        {8401, QStringLiteral("Erlöse 19 % USt ohne Automatik"), 0, 0, 0, 19},
    };
    books.documentCircles = {{QStringLiteral("AZ"), 17}, {QStringLiteral("BANK"), 1}};
    return books;
}

bool WriteBooksIni(const QString& path, const BooksDescription& books) {
    QString ini =
        QStringLiteral("[Buchhaltung]\nBuchungsjahr=%1\n\n[Konten]\n").arg(books.bookingYear);
    for (const BooksAccount& account : books.accounts) {
        // Account 8400 becomes 8400=Erlöse 19 % USt;0;0;1;19. The fields are filled in by one arg
        // call, so a %2 inside a name is not taken for a placeholder. Nothing is escaped: a name
        // must hold no semicolon or line feed.
        ini += QStringLiteral("%1=%2;%3;%4;%5;%6\n")
                   .arg(QString::number(account.number), account.name,
                        QString::number(account.accountClass), QString::number(account.accountKind),
                        QString::number(account.automaticFunction),
                        QString::number(account.presetTaxRate));
    }
    ini += QStringLiteral("\n[Belegkreise]\n");
    for (const auto& [name, next] : books.documentCircles)
        ini += name + u'=' + QString::number(next) + u'\n';
    ini += QStringLiteral("\n[Fehlertexte]\n");
    for (const auto& [number, text] : books.errorTexts)
        ini += QString::number(number) + u'=' + text + u'\n';
    // Lands behind the [Fehlertexte] entries, so lines without a section heading of their own
    // belong to that section.
    ini += books.extraIni;
    return WriteFile(path, ini);
}

PrivateBus::PrivateBus() = default;

// The order matters: finding and killing a host the daemon started needs the connection and a
// living daemon, so the host goes first and the daemon last. Each step tests whether its part was
// set up, because Start may have stopped half-way. The folder is deleted after this body, when
// m_dir is destroyed.
PrivateBus::~PrivateBus() {
    // The second condition catches a child that runs but has not taken its name.
    if (IsHostRunning() || (m_host && m_host->state() != QProcess::NotRunning))
        (void)KillHost();
    // The former bus is found again by its connection name, so that connection must still be open.
    // Of two fixtures that both set the default bus, the later one has to go first.
    if (m_madeDefault) {
        if (m_previousDefault.isEmpty())
            platform::ResetDefaultBus();
        else
            platform::SetDefaultBus(QDBusConnection(m_previousDefault));
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->kill();
        m_daemon->waitForFinished(kStartTimeoutMs);
    }
}

// Null before Start has made the folder; the paths built from it mean something only afterwards.
QString PrivateBus::TempPath() const {
    return m_dir ? m_dir->path() : QString();
}

QString PrivateBus::BooksPath() const {
    return TempPath() + QStringLiteral("/books.ini");
}

// Start does not create this folder; the path is just handed to fibulon as --data.
QString PrivateBus::DataFolder() const {
    return TempPath() + QStringLiteral("/data");
}

// Looks up the connection that StartDaemon registered under this name. Before that the result is a
// disconnected object.
QDBusConnection PrivateBus::Connection() const {
    return QDBusConnection(m_connectionName);
}

QProcessEnvironment PrivateBus::ProcessEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Still empty when the daemon itself is started, which keeps the developer's address from it.
    // Services inherit the daemon's environment, so the folders set below hold for a fibulon
    // launched by the bus too; the daemon gives them its own address.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // A bus daemon sets these two for the services it launches. Inherited from the test program's
    // surroundings they would point to a foreign bus.
    env.remove(QStringLiteral("DBUS_STARTER_ADDRESS"));
    env.remove(QStringLiteral("DBUS_STARTER_BUS_TYPE"));
    // Nothing of the developer's home: a default data folder would land here.
    env.insert(QStringLiteral("HOME"), TempPath() + QStringLiteral("/home"));
    // Where the XDG variables are set they win over HOME, so changing HOME alone would not be
    // enough.
    env.insert(QStringLiteral("XDG_DATA_HOME"), TempPath() + QStringLiteral("/home/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), TempPath() + QStringLiteral("/home/config"));
    return env;
}

AssertionResult PrivateBus::Start(const PrivateBusOptions& options) {
    if (kFibulon.isEmpty())
        return AssertionFailure() << "fibulon was not built (FIBULON_EXE missing)";
    m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/saldino-bus-XXXXXX"));
    if (!m_dir->isValid())
        return AssertionFailure() << "no temporary folder";
    // Must exist before the service file is written into it and before the daemon reads its
    // configuration.
    QDir(TempPath()).mkpath(QStringLiteral("services"));
    QDir(TempPath()).mkpath(QStringLiteral("home"));
    m_hostArguments = options.hostArguments;
    // Written before the daemon runs, because from then on a call to the registered name can
    // launch fibulon, which reads the books.
    if (!WriteBooksIni(BooksPath(), options.books))
        return AssertionFailure() << "cannot write " << BooksPath().toStdString();
    // Done before the daemon starts, which therefore finds the service file at once and needs no
    // reload.
    if (options.host != HostState::NotRegistered) {
        if (auto written = InstallServiceFile(); !written)
            return written;
    }
    if (auto started = StartDaemon(); !started)
        return started;
    if (options.makeDefaultBus) {
        // Remembered before the switch. m_madeDefault then tells the destructor to restore it,
        // even if StartHost fails below.
        m_previousDefault = platform::DefaultBusName();
        platform::SetDefaultBus(Connection());
        m_madeDefault = true;
    }
    if (options.host == HostState::Running)
        return StartHost();
    return AssertionSuccess();
}

AssertionResult PrivateBus::Start(HostState host) {
    PrivateBusOptions options;
    options.host = host;
    return Start(options);
}

AssertionResult PrivateBus::StartDaemon() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return AssertionFailure() << "dbus-daemon not found";
    // Linux limits the path of a Unix socket to 108 bytes with its terminating null, so a very
    // long temporary folder keeps the daemon from listening.
    const QString socket = TempPath() + QStringLiteral("/bus");
    // The single servicedir keeps services installed on the machine from being launched on this
    // bus. The policy lets clients own names and send to each other without further rules. Both
    // paths are escaped because they become XML text, where an ampersand in a folder name would
    // break the file.
    const QString config =
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <keep_umask/>\n"
            "  <listen>unix:path=%1</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <servicedir>%2</servicedir>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
            .arg(socket.toHtmlEscaped(),
                 (TempPath() + QStringLiteral("/services")).toHtmlEscaped());
    const QString configPath = TempPath() + QStringLiteral("/bus.conf");
    if (!WriteFile(configPath, config))
        return AssertionFailure() << "cannot write the bus configuration";

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProgram(daemon);
    // With --nofork the daemon stays our direct child, so its state, kill and the death signal
    // apply to the right process. It prints its address to standard output, where the loop below
    // reads it.
    m_daemon->setArguments({QStringLiteral("--config-file=") + configPath,
                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_daemon->setProcessEnvironment(ProcessEnvironment());
    m_daemon->setStandardErrorFile(TempPath() + QStringLiteral("/bus.log"));
    // The kernel ties this signal to the thread that started the child, not to the whole program.
    // Start the bus and the host from a thread that outlives them.
    m_daemon->setChildProcessModifier(DieWithParent);
    m_daemon->start();
    if (!m_daemon->waitForStarted(kStartTimeoutMs))
        return AssertionFailure() << "dbus-daemon does not start";
    QDeadlineTimer deadline(kStartTimeoutMs);
    // waitForReadyRead can return with part of a line, so the loop goes on until a line feed has
    // arrived. It gives up when the daemon ends or the common deadline passes.
    while (!m_daemon->canReadLine() && !deadline.hasExpired()) {
        if (!m_daemon->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (m_address.isEmpty())
        return AssertionFailure()
               << "dbus-daemon gave no address: "
               << ReadFile(TempPath() + QStringLiteral("/bus.log")).toStdString();

    // From here on the methods that test m_connectionName take the bus as reachable.
    m_connectionName = QStringLiteral("saldino-private-bus-%1").arg(g_busCounter.fetch_add(1));
    // Qt keeps the connection under its name after this local object is gone; Connection() fetches
    // it from there.
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected())
        return AssertionFailure() << "cannot connect to " << m_address.toStdString() << ": "
                                  << bus.lastError().message().toStdString();
    return AssertionSuccess();
}

AssertionResult PrivateBus::InstallServiceFile() {
    // The options' hostArguments are not part of this line, so they reach a fibulon started by
    // StartHost but not one the bus launches.
    const QString exec = QStringList{QuoteExecArgument(kFibulon), QStringLiteral("--books"),
                                     QuoteExecArgument(BooksPath()), QStringLiteral("--data"),
                                     QuoteExecArgument(DataFolder())}
                             .join(u' ');
    const QString path = TempPath() + QStringLiteral("/services/Fibulon.Document.service");
    if (!WriteFile(path, QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                             .arg(QString::fromLatin1(kHostName), exec)))
        return AssertionFailure() << "cannot write " << path.toStdString();
    // A running daemon reads its service folder again on request.
    if (!m_connectionName.isEmpty())
        platform::AskBusDaemon(Connection(), QStringLiteral("ReloadConfig"));
    return AssertionSuccess();
}

// Succeeds also when there is no such file. A host that is already running keeps its name; the bus
// merely can no longer launch one.
AssertionResult PrivateBus::RemoveServiceFile() {
    QFile::remove(TempPath() + QStringLiteral("/services/Fibulon.Document.service"));
    if (!m_connectionName.isEmpty())
        platform::AskBusDaemon(Connection(), QStringLiteral("ReloadConfig"));
    return AssertionSuccess();
}

AssertionResult PrivateBus::WriteBooks(const BooksDescription& books) {
    if (!WriteBooksIni(BooksPath(), books))
        return AssertionFailure() << "cannot write " << BooksPath().toStdString();
    return AssertionSuccess();
}

bool PrivateBus::IsHostRunning() const {
    // The destructor asks this even when Start failed before there was a connection.
    if (m_connectionName.isEmpty())
        return false;
    return platform::IsHostRunning(QString::fromLatin1(kHostName), Connection());
}

qint64 PrivateBus::HostPid() const {
    if (m_connectionName.isEmpty())
        return 0;
    const QDBusMessage reply =
        platform::AskBusDaemon(Connection(), QStringLiteral("GetConnectionUnixProcessID"),
                               {QString::fromLatin1(kHostName)});
    // The daemon answers with an error when nobody owns the name. Callers must test for a pid
    // above 0: kill with pid 0 would signal the test program's own process group.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return 0;
    return reply.arguments().value(0).toLongLong();
}

namespace {

QDBusMessage AskDiagnostics(const QDBusConnection& bus, const QString& method,
                            const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(PrivateBus::kHostName), QString::fromUtf16(HostDocument::kObjectPath),
        QStringLiteral("Fibulon.Diagnostics"), method);
    call.setArguments(arguments);
    // Otherwise the question itself would launch a registered host and count the calls of a fresh
    // process.
    call.setAutoStartService(false);
    // Blocks without running the event loop. A host stopped by StopHost costs the full 5 seconds
    // and then gives an error.
    return bus.call(call, QDBus::Block, 5000);
}

} // namespace

int PrivateBus::HostCallCount(const QString& objectName, int dispId) const {
    const QDBusMessage reply =
        AskDiagnostics(Connection(), QStringLiteral("CallCount"), {objectName, dispId});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return -1;
    return reply.arguments().constFirst().toInt();
}

// The first mismatch replaces the success by a failure and later ones are appended after a
// semicolon. Two calls where one was expected read "Booking.3: 2 calls, expected 1"; a host that
// cannot be asked shows as -1 calls.
AssertionResult PrivateBus::HostCallCountsAre(std::initializer_list<ExpectedCalls> expected) const {
    AssertionResult result = AssertionSuccess();
    bool allAsExpected = true;
    for (const ExpectedCalls& e : expected) {
        const int calls = HostCallCount(QString::fromLatin1(e.objectName), e.dispId);
        if (calls == e.calls)
            continue;
        if (allAsExpected)
            result = AssertionFailure();
        else
            result << "; ";
        allAsExpected = false;
        result << e.objectName << "." << e.dispId << ": " << calls << " calls, expected "
               << e.calls;
    }
    return result;
}

bool PrivateBus::ResetHostCallCounts() const {
    return AskDiagnostics(Connection(), QStringLiteral("ResetCallCounts"), {}).type() ==
           QDBusMessage::ReplyMessage;
}

// Polls because the end of a process and the loss of its name are separate events: the daemon
// drops the name when it notices the closed socket, which may be a little after the exit.
AssertionResult PrivateBus::WaitForOwner(bool owned, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (IsHostRunning() != owned) {
        // A child that has ended will not take the name any more, so this reports its error output
        // at once instead of using up the limit. When waiting for the name to go, the exit is what
        // is hoped for.
        if (owned && m_host && m_host->state() == QProcess::NotRunning)
            return AssertionFailure()
                   << "fibulon ended with code " << m_host->exitCode() << ": "
                   << ReadFile(TempPath() + QStringLiteral("/fibulon.err")).toStdString();
        if (deadline.hasExpired())
            return AssertionFailure() << "fibulon " << (owned ? "did not take" : "did not give up")
                                      << " its name within " << timeoutMs << " ms";
        // Also reaps our fibulon when it ends.
        if (m_host && m_host->state() != QProcess::NotRunning)
            m_host->waitForFinished(kPollIntervalMs);
        else
            QThread::msleep(kPollIntervalMs);
    }
    return AssertionSuccess();
}

AssertionResult PrivateBus::StartHost(const QStringList& arguments) {
    // With another owner present WaitForOwner would succeed at once, although the new process
    // never got the name.
    if (IsHostRunning())
        return AssertionFailure() << "a host already owns the name";
    m_host = std::make_unique<QProcess>();
    m_host->setProgram(kFibulon);
    // Given arguments replace hostArguments and are not added to them; --books and --data are
    // passed either way.
    m_host->setArguments(QStringList{QStringLiteral("--books"), BooksPath(),
                                     QStringLiteral("--data"), DataFolder()} +
                         (arguments.isEmpty() ? m_hostArguments : arguments));
    m_host->setProcessEnvironment(ProcessEnvironment());
    // Appended, so HostOutput covers restarts too, while the error file below starts anew and
    // shows the latest run alone.
    m_host->setStandardOutputFile(TempPath() + QStringLiteral("/fibulon.out"), QIODevice::Append);
    m_host->setStandardErrorFile(TempPath() + QStringLiteral("/fibulon.err"));
    m_host->setChildProcessModifier(DieWithParent);
    m_host->start();
    if (!m_host->waitForStarted(kStartTimeoutMs))
        return AssertionFailure() << "fibulon does not start: "
                                  << m_host->errorString().toStdString();
    return WaitForOwner(true, kStartTimeoutMs);
}

// Our own child is killed through QProcess, which then records its exit status. Without a running
// host the wait at the end succeeds immediately. SIGKILL also ends a host that StopHost has
// stopped.
AssertionResult PrivateBus::KillHost() {
    if (m_host && m_host->state() != QProcess::NotRunning) {
        m_host->kill();
        m_host->waitForFinished(kStartTimeoutMs);
    } else if (const qint64 pid = HostPid(); pid > 0) {
        // Started by the bus: not our child, the daemon reaps it.
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    return WaitForOwner(false, kStartTimeoutMs);
}

// The wait for the process and the wait for the name each get the full limit, so a failure can
// take up to twice timeoutMs.
AssertionResult PrivateBus::WaitForHostGone(int timeoutMs) {
    if (m_host && m_host->state() != QProcess::NotRunning)
        m_host->waitForFinished(timeoutMs);
    return WaitForOwner(false, timeoutMs);
}

void PrivateBus::StopHost() {
    // A stopped process keeps its socket and its name, and the daemon answers for the pid itself.
    // HostPid therefore still works for ContinueHost and KillHost.
    if (const qint64 pid = HostPid(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
}

void PrivateBus::ContinueHost() {
    if (m_host && m_host->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_host->processId()), SIGCONT);
    else if (const qint64 pid = HostPid(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
}

// The name must be free before StartHost accepts the job, which KillHost waits for. Afterwards the
// host is our child, even if the bus had launched the one before.
AssertionResult PrivateBus::RestartHost(const QStringList& arguments) {
    if (auto killed = KillHost(); !killed)
        return killed;
    return StartHost(arguments);
}

QProcess::ExitStatus PrivateBus::HostExitStatus() const {
    // NormalExit is also the answer when StartHost was never called, since the end of a host
    // launched by the bus is not observed here.
    return m_host ? m_host->exitStatus() : QProcess::NormalExit;
}

QString PrivateBus::HostOutput() const {
    return ReadFile(TempPath() + QStringLiteral("/fibulon.out"));
}

// Runs a second fibulon process to its end, independent of the host on the bus. waitForFinished
// collects the output meanwhile, so a long list does not block on a full pipe. A crash gives -1,
// which a regular exit code on Linux (0 to 255) cannot be.
QString PrivateBus::RunFibulon(const QStringList& arguments, int* exitCode) const {
    QProcess process;
    process.setProgram(kFibulon);
    process.setArguments(arguments);
    process.setProcessEnvironment(ProcessEnvironment());
    process.setChildProcessModifier(DieWithParent);
    process.start();
    process.waitForFinished(kStartTimeoutMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<PostedBooking> PrivateBus::ListBookings() const {
    int exitCode = 0;
    const QString output =
        RunFibulon({QStringLiteral("--data"), DataFolder(), QStringLiteral("--list")}, &exitCode);
    EXPECT_EQ(exitCode, 0) << "fibulon --list failed";
    // Each booking: a heading with the number of its text lines, the lines,
    // and the line feed that ends the last of them.
    static const QRegularExpression heading(QString::fromUtf8(
        R"re(^Buchung \d+: Belegkreis "(.*)", Belegnummer (-?\d+), (\d+) Zeilen(?:; exportiert .*)?$)re"));
    QList<PostedBooking> bookings;
    QStringList lines = output.split(u'\n');
    // The line feed at the end of the output leaves one empty element after the split; just that
    // one is removed, so an empty last text line survives.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size();) {
        const QRegularExpressionMatch match = heading.match(lines.at(i));
        if (!match.hasMatch()) {
            // Marks the test as failed but does not end it; the caller gets the bookings read so
            // far.
            ADD_FAILURE() << "unexpected line in fibulon --list: " << lines.at(i).toStdString();
            break;
        }
        const qsizetype count = match.captured(3).toLongLong();
        // With 5 lines in total, a heading at index 2 that announces 3 lines would need 6, so the
        // list was cut short.
        if (i + 1 + count > lines.size()) {
            ADD_FAILURE() << "fibulon --list ends inside a booking";
            break;
        }
        bookings.append({match.captured(1), match.captured(2).toLongLong(),
                         lines.mid(i + 1, count).join(u'\n')});
        i += 1 + count;
    }
    return bookings;
}

QString PrivateBus::CheckData() const {
    // The exit code is not looked at; the caller compares the text.
    return RunFibulon({QStringLiteral("--data"), DataFolder(), QStringLiteral("--check")}, nullptr);
}

AssertionResult StartHostAndAttach(PrivateBus& bus, HostDocument& document,
                                   HostBookingInterface& booking) {
    // The default options matter: AttachRunning is given no bus and depends on the private one
    // having become the default.
    if (auto started = bus.Start(); !started)
        return AssertionFailure() << "no private bus with fibulon: " << started.message();
    // The document comes first because the booking interface is obtained from it; if it cannot
    // attach, the second step is not tried.
    if (!document.AttachRunning() ||
        !booking.AttachDispatch(document, document.GetBookingInterface()))
        return AssertionFailure() << "cannot attach to fibulon";
    return AssertionSuccess();
}
