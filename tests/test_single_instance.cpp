// The name that makes Saldino run once per user, on a private bus: who gets
// it, that it comes free again, and that its owner hears a second start.
// The real program started twice is in test_saldino_program.
#include "platform/instance_lock.h"
#include "platform/single_instance.h"
#include "support/private_bus.h"
#include "support/temp_environment.h"
#include "support/waiting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::SingleInstance;

class SingleInstanceOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.Start(HostState::NotRegistered));
        other =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("single-instance-other"));
        ASSERT_TRUE(other.isConnected());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("single-instance-other"));
    }

    PrivateBus bus;
    QDBusConnection other{QString()};
};

TEST_F(SingleInstanceOnBus, FirstGetsTheNameSecondFindsItTakenUntilTheFirstEnds) {
    {
        SingleInstance first(bus.Connection());
        ASSERT_EQ(first.ClaimName(), SingleInstance::Claim::First);
        SingleInstance second(other);
        EXPECT_EQ(second.ClaimName(), SingleInstance::Claim::AnotherRunning);
    }
    SingleInstance next(other);
    EXPECT_EQ(next.ClaimName(), SingleInstance::Claim::First);
}

TEST_F(SingleInstanceOnBus, OwnerHearsActivateWithTheFile) {
    SingleInstance first(bus.Connection());
    ASSERT_EQ(first.ClaimName(), SingleInstance::Claim::First);
    QSignalSpy requests(&first, &SingleInstance::ActivationRequested);

    // As AskOwnerToActivate sends it, but without blocking this thread, which
    // is also the owner's.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromUtf16(SingleInstance::kServiceName),
        QString::fromUtf16(SingleInstance::kObjectPath),
        QString::fromUtf16(SingleInstance::kInterface), QStringLiteral("Activate"));
    call.setArguments({QStringLiteral("/tmp/abrechnung.txt")});
    QDBusPendingCall reply = other.asyncCall(call);
    ASSERT_TRUE(requests.wait(waiting::kEventLimitMs));
    EXPECT_EQ(requests.first().first().toString(), QStringLiteral("/tmp/abrechnung.txt"));
    reply.waitForFinished();
    EXPECT_FALSE(reply.isError()) << reply.error().message().toStdString();
}

TEST(SingleInstance, WithoutBusRunsUnlocked) {
    SingleInstance instance(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_EQ(instance.ClaimName(), SingleInstance::Claim::Unavailable);
    EXPECT_FALSE(instance.AskOwnerToActivate(QString()));
}

// When the bus refuses the name, the lock file in the data folder keeps a
// second Saldino out while the first runs, and a lock left by a program
// that is gone is taken over.
TEST(InstanceLock, SecondIsRefusedWhileTheFirstHoldsItAndAStaleOneIsTakenOver) {
    TempEnvironment env;
    const QString path = platform::InstanceLock::DefaultPath();
    ASSERT_EQ(path, env.dataHome() + QStringLiteral("/saldino/saldino.lock"));
    {
        platform::InstanceLock first(path);
        ASSERT_EQ(first.TryLock(), platform::InstanceLock::Result::Taken);
        platform::InstanceLock second(path);
        EXPECT_EQ(second.TryLock(), platform::InstanceLock::Result::HeldByOther);
    }
    // As a crashed Saldino leaves it: a process that no longer runs.
    ASSERT_TRUE(WriteFileBytes(path, "2147483000\nsaldino\n" +
                                         QSysInfo::machineHostName().toUtf8() + "\n"));
    platform::InstanceLock next(path);
    EXPECT_EQ(next.TryLock(), platform::InstanceLock::Result::Taken);

    env.SetVariable("HOME", std::nullopt);
    env.SetVariable("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(platform::InstanceLock(platform::InstanceLock::DefaultPath()).TryLock(),
              platform::InstanceLock::Result::Unavailable);
}

// Another program holding the file's lock (here util-linux's flock, which
// takes the same system lock) keeps Saldino out; once that program is
// killed, the system has released its lock and the next start takes it,
// although the file is still there.
TEST(InstanceLock, AKilledHolderLeavesNothingLocked) {
    TempEnvironment env;
    const QString path = platform::InstanceLock::DefaultPath();
    {
        platform::InstanceLock first(path);
        ASSERT_EQ(first.TryLock(), platform::InstanceLock::Result::Taken);
    }
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--nonblock"), QStringLiteral("--no-fork"), path,
                  QStringLiteral("sleep"), QStringLiteral("600")});
    ASSERT_TRUE(holder.waitForStarted(waiting::kEventLimitMs));
    // flock has the lock once it has turned into its command.
    ASSERT_TRUE(waiting::Until([&] {
        return platform::InstanceLock(path).TryLock() ==
               platform::InstanceLock::Result::HeldByOther;
    }));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(waiting::kEventLimitMs));
    ASSERT_TRUE(QFileInfo::exists(path));
    platform::InstanceLock next(path);
    EXPECT_EQ(next.TryLock(), platform::InstanceLock::Result::Taken);
}

} // namespace
