#include "fakes/FakeLoginManager.h"

#include "TestSupport.h"
#include "linux/LoginManagerShutdown.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>


namespace {

using namespace std::chrono_literals;
using platform::linux::LoginManagerShutdown;

// A private bus stands in for the system bus; the fake login manager serves on it.
class LoginManagerShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read once by Qt, when the system bus is first used: this suite's process is its own.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    }
    void announce(bool starting) { bus.announce(starting); }

    platform::fakes::FakeLoginManagerBus bus;
    platform::fakes::FakeLoginManager& manager = bus.manager();
};

TEST_F(LoginManagerShutdownTest, HoldsTheShutdownUntilReleasedAndTakesTheLockAgainWhenCalledOff) {
    LoginManagerShutdown shutdown;
    ASSERT_TRUE(QDBusConnection::systemBus().isConnected());
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shutdown.hasDelayLock(); }));
    EXPECT_EQ(manager.lastInhibit, (QStringList{"shutdown", "Ombrix", "Restoring the desktop's proxy setting", "delay"}));
    EXPECT_FALSE(manager.isLockReleased());

    QSignalSpy prepared(&shutdown, &LoginManagerShutdown::shutdownPrepared);
    announce(true);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return prepared.count() == 1; }));
    EXPECT_FALSE(manager.isLockReleased());  // the system still waits
    shutdown.release();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return manager.isLockReleased(); }));

    announce(false);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return manager.inhibitCalls == 2 && shutdown.hasDelayLock(); }));
    EXPECT_EQ(prepared.count(), 1);
}

} // namespace
