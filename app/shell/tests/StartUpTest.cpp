#include "CapturedLog.h"
#include "StartUp.h"
#include "StartUpServices.h"

#include "AppError.h"
#include "FakeClock.h"
#include "RunTask.h"
#include "SharedPromise.h"
#include "TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

using engine::testing::CapturedLog;
using namespace shell;
using namespace std::chrono_literals;
using engine::testing::FakeClock;

namespace {

// Records each step as it begins and ends; each takes the time given to it on the fake clock.
class FakeStartUp final : public StartUpServices {
public:
    explicit FakeStartUp(FakeClock& clock) : m_clock(clock) {}

    QCoro::Task<> initBackendClient() override { return step("backend"); }
    QCoro::Task<> initSettingsStore() override { return step("settings"); }
    QCoro::Task<> configureLogging() override { return step("logging"); }
    void disableFileLogging() override { journal << "disableFileLogging"; }
    QCoro::Task<> initAppDirectory() override { return step("appDirectory"); }
    void createSecureStoreOptions() override { journal << "secureStoreOptions"; }
    QCoro::Task<> initDatabase() override { return step("database"); }
    QCoro::Task<> initWindow() override { return step("window"); }
    QCoro::Task<bool> isRunningAsAdmin() override {
        co_await step("admin");
        co_return elevated;
    }
    void setRunningAsAdministrator(bool value) override {
        journal << QStringLiteral("admin=") + (value ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    QCoro::Task<> prepareCoreFiles() override { return unfinished("coreFiles"); }
    void createSubscriptionAutoUpdater() override { journal << "autoUpdater"; }
    void createCoreController() override { journal << "coreController"; }
    QCoro::Task<> startXApiClient() override { return unfinished("apiClient"); }
    void bindAppMessageApi() override { journal << "appMessageApi"; }

    QStringList journal;
    QMap<QString, std::chrono::milliseconds> takes;  // busy time on the clock
    QMap<QString, std::chrono::milliseconds> waits;  // waiting time, during which others run
    QSet<QString> failing;
    bool elevated = true;
    engine::SharedPromise<> backgroundDone;

private:
    QCoro::Task<> step(QString name) {
        journal << "begin " + name;
        m_clock.advance(takes.value(name));
        if (waits.contains(name)) co_await m_clock.sleep(waits.value(name));
        if (failing.contains(name)) {
            journal << "fail " + name;
            throw engine::AppError(name + QStringLiteral(" broke"));
        }
        journal << "end " + name;
    }
    QCoro::Task<> unfinished(QString name) {
        journal << "begin " + name;
        co_await backgroundDone.wait();
        if (failing.contains(name)) throw engine::AppError(name + QStringLiteral(" broke"));
        journal << "end " + name;
    }

    FakeClock& m_clock;
};

class StartUpTest : public ::testing::Test {
protected:
    // Runs the entry while the clock moves on, until it answers.
    int runMain() {
        bool done = false;
        int exitCode = -1;
        // A named lambda: the coroutine reads its captures after the first suspension.
        auto body = [&]() -> QCoro::Task<> {
            exitCode = co_await appMain(services, clock, [&] { services.journal << "runRoot"; },
                                        [&](const QString& reason) { failures << reason; });
            done = true;
        };
        auto task = body();
        for (int i = 0; i < 50 && !done; ++i) {
            clock.advance(100ms);
            engine::testing::drainEvents();
        }
        EXPECT_TRUE(done);
        return exitCode;
    }

    CapturedLog log;
    FakeClock clock;
    FakeStartUp services{clock};
    QStringList failures;
};

TEST_F(StartUpTest, RunsTheStepsInOrderWithStepEightTogether) {
    services.waits = {{"database", 300ms}, {"window", 100ms}, {"admin", 200ms}};
    EXPECT_EQ(runMain(), 0);
    EXPECT_EQ(services.journal,
              (QStringList{"begin backend", "end backend", "begin settings", "end settings", "begin logging",
                           "end logging", "begin appDirectory", "end appDirectory", "secureStoreOptions",
                           "begin database", "begin window", "begin admin", "end window", "end admin",
                           "end database", "admin=yes", "begin coreFiles", "autoUpdater", "coreController",
                           "begin apiClient", "appMessageApi", "runRoot"}));
    // The core files and the API client were still busy when the root view came.
    services.backgroundDone.setValue();
    engine::testing::drainEvents();
    EXPECT_TRUE(services.journal.contains("end coreFiles"));
    EXPECT_TRUE(services.journal.contains("end apiClient"));
}

TEST_F(StartUpTest, LogsTheStartTimeInWholeSeconds) {
    services.takes = {{"settings", 500ms}, {"logging", 900ms}, {"appDirectory", 500ms}};
    EXPECT_EQ(runMain(), 0);
    EXPECT_NE(log.text().find("debug App start time: 1s\n"), std::string::npos) << log.text();
    EXPECT_EQ(appStartTimeLine(2400), QStringLiteral("App start time: 2s"));
    EXPECT_EQ(appStartTimeLine(999), QStringLiteral("App start time: 0s"));
}

TEST_F(StartUpTest, AFailingAdminCheckCountsAsNotElevated) {
    services.failing = {"admin"};
    EXPECT_EQ(runMain(), 0);
    EXPECT_TRUE(services.journal.contains("admin=no"));
    EXPECT_TRUE(services.journal.contains("runRoot"));
}

TEST_F(StartUpTest, AFailingLoggingSetUpTurnsFileLoggingOffAndStartsAnyway) {
    services.failing = {"logging"};
    EXPECT_EQ(runMain(), 0);
    const qsizetype off = services.journal.indexOf("disableFileLogging");
    ASSERT_GE(off, 0);
    EXPECT_LT(off, services.journal.indexOf("begin appDirectory"));
    EXPECT_TRUE(services.journal.contains("runRoot"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(StartUpTest, AFailingBackendClientOrBackgroundStepDoesNotStopTheStart) {
    services.failing = {"backend", "coreFiles", "apiClient"};
    EXPECT_EQ(runMain(), 0);
    services.backgroundDone.setValue();
    engine::testing::drainEvents();
    EXPECT_TRUE(services.journal.contains("runRoot"));
    EXPECT_NE(log.text().find("prepareCoreFiles error"), std::string::npos) << log.text();
}

TEST_F(StartUpTest, AFailingSettingsStoreEndsTheStartWithItsReason) {
    services.failing = {"settings"};
    EXPECT_EQ(runMain(), 1);
    EXPECT_EQ(failures, QStringList{"initSettingsStore failed: settings broke"});
    EXPECT_FALSE(services.journal.contains("begin logging"));
    EXPECT_FALSE(services.journal.contains("runRoot"));
}

TEST_F(StartUpTest, AFailingStepEightStillWaitsForTheOtherTwo) {
    services.waits = {{"database", 300ms}, {"admin", 200ms}};
    services.failing = {"window"};
    EXPECT_EQ(runMain(), 1);
    EXPECT_EQ(failures, QStringList{"initWindow failed: window broke"});
    EXPECT_TRUE(services.journal.contains("end database"));
    EXPECT_TRUE(services.journal.contains("end admin"));
    EXPECT_FALSE(services.journal.contains("autoUpdater"));
}

TEST(BackgroundMessage, NamesTheMessageOrNull) {
    const QString id = QStringLiteral("m-1");
    EXPECT_EQ(backgroundMessageLine(&id), QStringLiteral("Handling a background message: m-1"));
    EXPECT_EQ(backgroundMessageLine(nullptr), QStringLiteral("Handling a background message: null"));
}

} // namespace
