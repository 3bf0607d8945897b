#include "ExitCleanup.h"

#include "AppError.h"
#include "SharedPromise.h"

#include "TestSupport.h"
#include "RunTask.h"

#include <QStringList>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;

// Records the clean-up's steps; a step named in failing throws, one named in slow ends on a
// timer (and records its end), stopping never ends until released when stopHangs.
struct RecordingSteps {
    bool proxySet = false;
    bool tunnel = false;
    QStringList failing;
    QStringList slow;
    bool stopHangs = false;
    QStringList calls;
    engine::SharedPromise<> release;

    QCoro::Task<> step(QString name) {
        calls << name;
        if (failing.contains(name)) throw engine::AppError(name + QStringLiteral(" failed"));
        if (name == QStringLiteral("stop tunnel") && stopHangs) co_await release.wait();
        if (slow.contains(name)) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50ms);
            co_await timer;
            calls << name + QStringLiteral(" done");
        }
    }

    ExitCleanup::Steps steps() {
        return {[this] { return proxySet; },
                [this] { proxySet = false; },
                [this] { return step(QStringLiteral("remove proxy")); },
                [this] { return tunnel; },
                [this] { return step(QStringLiteral("unblock dns")); },
                [this] { return step(QStringLiteral("stop tunnel")); }};
    }
};

TEST(ExitCleanupTest, UndoesWhatIsInPlace) {
    struct Case {
        const char* name;
        bool proxySet;
        bool tunnel;
        bool quit;
        QStringList failing;
        QStringList calls;
        bool proxyStillSet;
    };
    const QList<Case> cases{
        {"hide with the proxy set", true, true, false, {}, {"remove proxy"}, false},
        {"hide with nothing set", false, true, false, {}, {}, false},
        {"quit in system-proxy mode", true, false, true, {}, {"remove proxy"}, false},
        {"quit in TUN mode", false, true, true, {}, {"unblock dns", "stop tunnel"}, false},
        {"quit when nothing runs", false, false, true, {}, {}, false},
        {"failed removal keeps the flag and the quit goes on", true, true, true, {"remove proxy"},
         {"remove proxy", "unblock dns", "stop tunnel"}, true},
        {"failed unblock still stops the tunnel", false, true, true, {"unblock dns"},
         {"unblock dns", "stop tunnel"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSteps recorded;
        recorded.proxySet = c.proxySet;
        recorded.tunnel = c.tunnel;
        recorded.failing = c.failing;
        ExitCleanup cleanup(recorded.steps(), 2s);
        engine::testing::runTask(c.quit ? cleanup.beforeQuit() : cleanup.beforeHide());
        engine::testing::drainEvents();
        EXPECT_EQ(recorded.calls, c.calls);
        EXPECT_EQ(recorded.proxySet, c.proxyStillSet);
    }
}

// Quitting waits for each step to end before the next and before it ends itself.
TEST(ExitCleanupTest, QuitWaitsForEachSlowStepInTurn) {
    RecordingSteps recorded;
    recorded.proxySet = true;
    recorded.tunnel = true;
    recorded.slow = {QStringLiteral("remove proxy"), QStringLiteral("unblock dns"), QStringLiteral("stop tunnel")};
    ExitCleanup cleanup(recorded.steps(), 2s);
    engine::testing::runTask(cleanup.beforeQuit());
    EXPECT_EQ(recorded.calls, (QStringList{"remove proxy", "remove proxy done", "unblock dns", "unblock dns done",
                                           "stop tunnel", "stop tunnel done"}));
}

TEST(ExitCleanupTest, AStuckTunnelStopDoesNotHoldTheQuit) {
    RecordingSteps recorded;
    recorded.tunnel = true;
    recorded.stopHangs = true;
    ExitCleanup cleanup(recorded.steps(), 100ms);
    EXPECT_EQ(cleanup.timeLeft(), 100ms);
    engine::testing::runTask(cleanup.beforeQuit());
    EXPECT_EQ(recorded.calls, (QStringList{"unblock dns", "stop tunnel"}));
    // The stuck step used the whole exit's time: the rest of the end gets none of it.
    EXPECT_EQ(cleanup.timeLeft(), 0ms);
    recorded.release.setValue();
    engine::testing::drainEvents();
}

} // namespace
} // namespace host
