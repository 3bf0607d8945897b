#include "FakeLoginManager.h"

#include "TestSupport.h"
#include "linux/LoginManagerShutdown.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

FakeLoginManager::~FakeLoginManager() {
    if (m_readEnd >= 0) ::close(m_readEnd);
}

QDBusUnixFileDescriptor FakeLoginManager::Inhibit(const QString& what, const QString& who, const QString& why,
                                                  const QString& mode) {
    ++inhibitCalls;
    lastInhibit = {what, who, why, mode};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    if (m_readEnd >= 0) ::close(m_readEnd);
    m_readEnd = fds[0];
    ::fcntl(m_readEnd, F_SETFL, O_NONBLOCK);
    QDBusUnixFileDescriptor lock(fds[1]);  // a copy of its own
    ::close(fds[1]);
    return lock;
}

bool FakeLoginManager::isLockReleased() const {
    char byte;
    return m_readEnd >= 0 && ::read(m_readEnd, &byte, 1) == 0;
}

namespace {

using namespace std::chrono_literals;
using platform::linux::LoginManagerShutdown;

// A private bus stands in for the system bus; the fake login manager serves on it.
class LoginManagerShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Read once by Qt, when the system bus is first used: this test must come first to it.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("fake-login1"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    void announce(bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForShutdown"));
        signal << starting;
        QDBusConnection(QStringLiteral("fake-login1")).send(signal);
    }

    QProcess daemon;
    QString address;
    FakeLoginManager manager;
};

TEST_F(LoginManagerShutdownTest, HoldsTheShutdownUntilReleasedAndTakesTheLockAgainWhenCalledOff) {
    LoginManagerShutdown shutdown;
    ASSERT_TRUE(QDBusConnection::systemBus().isConnected());
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shutdown.hasDelayLock(); }, 5s));
    EXPECT_EQ(manager.lastInhibit, (QStringList{"shutdown", "Ombrix", "Restoring the desktop's proxy setting", "delay"}));
    EXPECT_FALSE(manager.isLockReleased());

    QSignalSpy prepared(&shutdown, &LoginManagerShutdown::shutdownPrepared);
    announce(true);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return prepared.count() == 1; }, 5s));
    EXPECT_FALSE(manager.isLockReleased());  // the system still waits
    shutdown.release();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return manager.isLockReleased(); }, 5s));

    announce(false);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return manager.inhibitCalls == 2 && shutdown.hasDelayLock(); }, 5s));
    EXPECT_EQ(prepared.count(), 1);
}

} // namespace
