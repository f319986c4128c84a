#pragma once

// A private D-Bus daemon for tests, optionally with the host stand-in
// `fibulon` registered on it and running. Nothing touches the developer's own
// session bus, home folder or data: the daemon, its service folder, the books
// and fibulon's data folder all live in one temporary folder that goes away
// with the fixture.
//
//     PrivateBus bus;
//     ASSERT_TRUE(bus.Start());                     // host registered and running
//     HostDocument document;
//     ASSERT_TRUE(document.AttachRunning());        // the private bus is the default bus
//
// Start() makes the private bus platform::DefaultBus() (unless told not to),
// so code under test that attaches to "Fibulon.Document" finds this fibulon.
// The destructor kills fibulon (also one the daemon started) and the daemon
// and restores the previous default bus, also when a test failed half-way;
// both children get SIGKILL from the kernel if the test program dies.

#include "support/waiting.h"

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// One account of the books: number=name;class;kind;automatic function;tax rate.
struct BooksAccount {
    qint32 number = 0;
    QString name;
    int accountClass = 0;      // 0 revenue, 1 other profit and loss, 2 neutral
    int accountKind = 0;       // 5 financial account
    int automaticFunction = 0; // 0 none
    int presetTaxRate = 0;     // 0 none
};

// The books fibulon serves, written as its INI file by WriteBooksIni.
struct BooksDescription {
    QString bookingYear = QStringLiteral("2010"); // or "aktuell"
    QList<BooksAccount> accounts;
    QList<std::pair<QString, qint32>> documentCircles; // name, next number
    QList<std::pair<qint16, QString>> errorTexts;      // overrides of built-in texts
    QString extraIni;                                  // appended verbatim

    // The books of the worked example and its neighbours:
    //   year 2010; circles AZ (next 17) and BANK (next 1);
    //   1000 Kasse, 1200 Bank        neutral financial accounts (class 2, kind 5)
    //   1800 Privatentnahmen         neutral, not a financial account
    //   2150, 2660                   exchange differences (expense, income), no tax
    //   3100 Fremdleistungen         profit and loss, no tax rate
    //   3106 Fremdleistungen 19 % VSt profit and loss, automatic function, 19 % (Amazon's fees
    //   since 8/2024) 3125 Leistungen ausl. Unt.   profit and loss, automatic function, 19 % 4971
    //   Gebühren Ausland        profit and loss, 19 % without automatic function 8300, 8400 Erlöse
    //   7 / 19 %   revenue, automatic function 8401 Erlöse ohne Automatik   revenue, 19 % without
    //   automatic function
    static BooksDescription Default();
};

// Writes the books as fibulon reads them; false when the file cannot be written.
bool WriteBooksIni(const QString& path, const BooksDescription& books);

// One booking of fibulon's batch as `fibulon --list` shows it.
struct PostedBooking {
    QString documentCircle; // field 3 of the header as posted
    qint64 documentNumber = 0;
    QString text; // exactly as posted
};

enum class HostState {
    NotRegistered,        // no service file, nobody owns the name
    RegisteredNotRunning, // service file installed, nobody owns the name
    Running,              // service file installed and fibulon owns the name
};

struct PrivateBusOptions {
    HostState host = HostState::Running;
    BooksDescription books = BooksDescription::Default();
    // Make the private bus platform::DefaultBus() while the fixture lives.
    bool makeDefaultBus = true;
    // Extra command-line arguments for fibulon (e.g. "--kill-while-storing").
    QStringList hostArguments;
};

class PrivateBus {
public:
    static constexpr char kHostName[] = "Fibulon.Document";

    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon, writes the books and brings the host into the
    // requested state. Use as ASSERT_TRUE(bus.Start(...)).
    ::testing::AssertionResult Start(const PrivateBusOptions& options = {});
    // Default options with the host in the given state.
    ::testing::AssertionResult Start(HostState host);

    // A connection of the test to the private bus, and the bus address.
    QDBusConnection Connection() const;
    const QString& Address() const { return m_address; }

    // Files of this fixture.
    QString TempPath() const;
    QString BooksPath() const;
    QString DataFolder() const;

    // Registration: the service file names fibulon with these books and data.
    ::testing::AssertionResult InstallServiceFile();
    ::testing::AssertionResult RemoveServiceFile();
    // Replaces the books; a running host sees them after RestartHost().
    ::testing::AssertionResult WriteBooks(const BooksDescription& books);

    // Starts fibulon and waits (polling the bus) until it owns its name; fails
    // with fibulon's error output when it exits instead. Empty arguments mean
    // the options' hostArguments.
    ::testing::AssertionResult StartHost(const QStringList& arguments = {});
    // SIGKILL to the running host (also one the bus started), then waits until
    // the bus has dropped its name.
    ::testing::AssertionResult KillHost();
    // Waits until a host that ends by itself (e.g. --kill-while-storing) has
    // gone and the bus has dropped its name.
    ::testing::AssertionResult WaitForHostGone(int timeoutMs = waiting::kEventLimitMs);
    // SIGSTOP / SIGCONT: a host that hangs without going away.
    void StopHost();
    void ContinueHost();
    ::testing::AssertionResult RestartHost(const QStringList& arguments = {});

    // Whether someone owns "Fibulon.Document" right now.
    bool IsHostRunning() const;
    // Process id of the name's owner, 0 when none.
    qint64 HostPid() const;
    // How our fibulon process ended: exit status and code (after KillHost or
    // WaitForHostGone).
    QProcess::ExitStatus HostExitStatus() const;
    // Everything fibulon printed so far (one line per accepted booking).
    QString HostOutput() const;

    // How many automation calls with dispId reached the host's objectName
    // ("Booking", "Document") since it started or since ResetHostCallCounts;
    // -1 when the host cannot be asked.
    int HostCallCount(const QString& objectName, int dispId) const;
    bool ResetHostCallCounts() const;
    // Every count as expected; the failure names each one that is not.
    struct ExpectedCalls {
        const char* objectName;
        int dispId;
        int calls;
    };
    ::testing::AssertionResult
    HostCallCountsAre(std::initializer_list<ExpectedCalls> expected) const;

    // The environment for a program started by a test (e.g. the saldino binary
    // in an end-to-end test): this bus as its session bus, HOME and the XDG
    // folders inside the fixture's temporary folder.
    QProcessEnvironment ProcessEnvironment() const;

    // The booking batch, read with `fibulon --data <data folder> --list`.
    QList<PostedBooking> ListBookings() const;
    // `fibulon --check`: "ok\n" when the database is sound, else the problems.
    QString CheckData() const;

private:
    ::testing::AssertionResult StartDaemon();
    ::testing::AssertionResult WaitForOwner(bool owned, int timeoutMs);
    QString RunFibulon(const QStringList& arguments, int* exitCode) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_host;
    QString m_address;
    QString m_connectionName;
    QStringList m_hostArguments;
    bool m_madeDefault = false;
    QString m_previousDefault;
};

class HostDocument;
class HostBookingInterface;

// Starts the bus with fibulon running (default options) and attaches both
// drivers to it on the default bus, as the main dialog does. For programs
// such as the benchmarks that talk to the host without the dialog.
::testing::AssertionResult StartHostAndAttach(PrivateBus& bus, HostDocument& document,
                                              HostBookingInterface& booking);
