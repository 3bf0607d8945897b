/*
 * Drives the application's start sequence against fake services and a fake clock, and judges it by
 * the journal of steps, the exit code, the failure boxes and the log. A test first sets which
 * steps wait, take time or fail, then calls runMain, which moves the clock until the start
 * answers. Background steps stay suspended until the test fulfils a promise, so their end or
 * failure comes after the root view has been started.
 */
#include "CapturedLog.h"
#include "StartFailure.h"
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
    // When "admin" is set to fail, step throws and the answer below is never given, so the caller
    // gets an exception and not false.
    QCoro::Task<bool> isRunningAsAdmin() override {
        co_await step("admin");
        co_return elevated;
    }
    void setRunningAsAdministrator(bool value) override {
        journal << QStringLiteral("admin=") + (value ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    // Suspends until backgroundDone is fulfilled, even when set to fail, so a start that waited
    // for this step would never finish.
    QCoro::Task<> prepareCoreFiles() override { return unfinished("coreFiles"); }
    void createSubscriptionAutoUpdater() override { journal << "autoUpdater"; }
    void createCoreController() override { journal << "coreController"; }
    QCoro::Task<> startXApiClient() override { return unfinished("apiClient"); }
    void bindAppMessageApi() override { journal << "appMessageApi"; }
    settings::Language interfaceLanguage() const override { return language; }

    QStringList journal;
    QMap<QString, std::chrono::milliseconds> takes;  // busy time on the clock
    QMap<QString, std::chrono::milliseconds> waits;  // waiting time, during which others run
    QSet<QString> failing;
    // True by default, so a journal entry "admin=no" cannot come from this answer.
    bool elevated = true;
    settings::Language language = settings::Language::en;
    // One setValue releases both background steps, the core files and the API client.
    engine::SharedPromise<> backgroundDone;

private:
    QCoro::Task<> step(QString name) {
        journal << "begin " + name;
        // Moves the clock within the call, so no other step gets a turn meanwhile. A step without
        // an entry advances it by zero.
        m_clock.advance(takes.value(name));
        // Suspends here, which lets steps started alongside begin before this one ends.
        if (waits.contains(name)) co_await m_clock.sleep(waits.value(name));
        // Checked after the time has passed, so a step can wait first and fail later.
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
        // Neither of the codes the tests expect, 0 and 1, so a start that never answers cannot
        // pass for one that did.
        int exitCode = -1;
        // A named lambda: the coroutine reads its captures after the first suspension.
        auto body = [&]() -> QCoro::Task<> {
            exitCode = co_await appMain(services, clock, [&] { services.journal << "runRoot"; },
                                        [&](const StartFailureBox& box) { failures << box; });
            done = true;
        };
        auto task = body();
        // At most 50 rounds of 100 ms, 5 s on the fake clock, well above the longest wait of 300
        // ms used here. The bound turns a stuck start into a failed check where an open loop would
        // hang.
        for (int i = 0; i < 50 && !done; ++i) {
            clock.advance(100ms);
            engine::testing::drainEvents();
        }
        EXPECT_TRUE(done);
        return exitCode;
    }

    CapturedLog log;
    // Declared before the services, which keep a reference to it, so it is destroyed after them.
    FakeClock clock;
    FakeStartUp services{clock};
    QList<StartFailureBox> failures;
};

TEST_F(StartUpTest, RunsTheStepsInOrderWithStepEightTogether) {
    // The waits end in another order than the steps begin: window at 100 ms, admin at 200,
    // database at 300. Run one after another, "end database" would come before "begin window".
    // "admin=yes" follows only after the slowest of the three.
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
    // The busy times add up to 1900 ms, yet the line says 1s. The 999 ms below giving 0s shows
    // that the fraction is dropped and not rounded.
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
    // indexOf gives -1 for a missing entry, which would pass the order check below, so presence is
    // asserted first.
    ASSERT_GE(off, 0);
    EXPECT_LT(off, services.journal.indexOf("begin appDirectory"));
    EXPECT_TRUE(services.journal.contains("runRoot"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(StartUpTest, AFailingBackendClientOrBackgroundStepDoesNotStopTheStart) {
    services.failing = {"backend", "coreFiles", "apiClient"};
    EXPECT_EQ(runMain(), 0);
    // The two background steps throw only once released, after runMain has already returned 0.
    // Without this the log would hold no error from them.
    services.backgroundDone.setValue();
    engine::testing::drainEvents();
    EXPECT_TRUE(services.journal.contains("runRoot"));
    EXPECT_NE(log.text().find("prepareCoreFiles error"), std::string::npos) << log.text();
}

// The box says what failed in the interface's language; the step and its reason are only the
// details line, and the log keeps the step's name.
TEST_F(StartUpTest, AFailingSettingsStoreEndsTheStartWithItsReasonBelowTheMessage) {
    struct Case {
        settings::Language language;
        StartFailureBox box;
    };
    const Case cases[] = {
        {settings::Language::en,
         {"Ombrix could not start.", "Ombrix's settings could not be read: Start Ombrix again; if it keeps failing, "
                                     "report the details below.\nDetails: initSettingsStore: settings broke"}},
        {settings::Language::zh,
         {"Ombrix 无法启动。", "无法读取 Ombrix 的设置：请重新启动 Ombrix；如果仍然失败，请报告下面的详情。\n"
                              "详情：initSettingsStore: settings broke"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.heading.toStdString());
        // All passes share one fixture, and runMain only appends, so entries of the previous
        // language must go first.
        services.journal.clear();
        services.language = c.language;
        services.failing = {"settings"};
        failures.clear();
        EXPECT_EQ(runMain(), 1);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].heading, c.box.heading);
        EXPECT_EQ(failures[0].message, c.box.message);
        EXPECT_FALSE(services.journal.contains("begin logging"));
        EXPECT_FALSE(services.journal.contains("runRoot"));
    }
    // The log is not cleared between the passes, so this is met by a line from either of them.
    EXPECT_NE(log.text().find("startUp error: initSettingsStore failed: settings broke"), std::string::npos) << log.text();
}

TEST_F(StartUpTest, AFailingStepEightStillWaitsForTheOtherTwo) {
    // The window has no wait and fails at once, while the other two are still asleep. Their "end"
    // entries show that the error is held back until both are through, and the missing
    // "autoUpdater" that nothing later begins.
    services.waits = {{"database", 300ms}, {"admin", 200ms}};
    services.failing = {"window"};
    EXPECT_EQ(runMain(), 1);
    ASSERT_EQ(failures.size(), 1);
    // Only the lead and the details line are checked, which leaves the advice between them free to
    // change.
    EXPECT_TRUE(failures[0].message.startsWith("The window could not be opened: ")) << failures[0].message.toStdString();
    EXPECT_TRUE(failures[0].message.endsWith("\nDetails: initWindow: window broke")) << failures[0].message.toStdString();
    EXPECT_TRUE(services.journal.contains("end database"));
    EXPECT_TRUE(services.journal.contains("end admin"));
    EXPECT_FALSE(services.journal.contains("autoUpdater"));
}

TEST(BackgroundMessage, NamesTheMessageOrNull) {
    const QString id = QStringLiteral("m-1");
    EXPECT_EQ(backgroundMessageLine(&id), QStringLiteral("Handling a background message: m-1"));
    // A missing id is written as the word null, so the pointer may be null.
    EXPECT_EQ(backgroundMessageLine(nullptr), QStringLiteral("Handling a background message: null"));
}

} // namespace
