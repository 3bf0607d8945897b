#include "RpcEnd.h"

#include "TestSupport.h"

#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace host {
namespace {

using namespace std::chrono_literals;

// Records the end's steps. The calls stay open until callsEndAfter has passed on the event loop
// (never when callsNeverEnd); the API server's stop blocks its thread until released.
struct RecordingEnd {
    bool tunnel = false;
    bool callsNeverEnd = false;
    std::chrono::milliseconds callsEndAfter = 50ms;
    bool openCalls = false;
    // Shared with the stop's thread, which may outlive a wait that gave up.
    struct Native {
        std::mutex mutex;
        QStringList calls;
        std::atomic<bool> hangs = false;
    };
    std::shared_ptr<Native> native = std::make_shared<Native>();

    void record(const QString& name) {
        std::lock_guard lock(native->mutex);
        native->calls << name;
    }
    QStringList calls() const {
        std::lock_guard lock(native->mutex);
        return native->calls;
    }

    RpcEnd::Steps steps() {
        return {[this] {
                    record(QStringLiteral("cancel calls"));
                    openCalls = true;
                    if (!callsNeverEnd) QTimer::singleShot(callsEndAfter, [this] { openCalls = false; });
                },
                [this] { return openCalls; },
                [this] { record(openCalls ? QStringLiteral("close channels too early") : QStringLiteral("close channels")); },
                [this] { return tunnel; },
                [this]() -> QCoro::Task<> {
                    record(QStringLiteral("stop tunnel"));
                    co_return;
                },
                [native = native] {
                    while (native->hangs) std::this_thread::sleep_for(5ms);
                    std::lock_guard lock(native->mutex);
                    native->calls << QStringLiteral("stop api server");
                }};
    }
};

TEST(RpcEndTest, EndsTheCallsBeforeTheChannelsThenStopsTheCore) {
    struct Case {
        const char* name;
        bool tunnel;
        QStringList calls;
    };
    const QList<Case> cases{
        {"tunnel stopped", false, {"cancel calls", "close channels", "stop api server"}},
        {"tunnel running", true, {"cancel calls", "close channels", "stop tunnel", "stop api server"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEnd recorded;
        recorded.tunnel = c.tunnel;
        RpcEnd(recorded.steps(), 2s).runBlocking();
        EXPECT_EQ(recorded.calls(), c.calls);
    }
}

// A call gRPC never lets go of keeps the channels; the tunnel and the API server still stop.
TEST(RpcEndTest, CallsThatNeverEndKeepTheChannelsAndTheEndGoesOn) {
    RecordingEnd recorded;
    recorded.tunnel = true;
    recorded.callsNeverEnd = true;
    RpcEnd(recorded.steps(), 100ms).runBlocking();
    // The calls' wait took the whole limit: the stop of the API server is started, not awaited.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return recorded.calls().size() == 3; }));
    EXPECT_EQ(recorded.calls(), (QStringList{"cancel calls", "stop tunnel", "stop api server"}));
}

TEST(RpcEndTest, AHungApiServerStopDoesNotHoldTheEnd) {
    RecordingEnd recorded;
    recorded.native->hangs = true;
    RpcEnd(recorded.steps(), 100ms).runBlocking();  // returns although the stop never does
    EXPECT_EQ(recorded.calls(), (QStringList{"cancel calls", "close channels"}));
    recorded.native->hangs = false;  // the left thread ends on its own
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return recorded.calls().size() == 3; }));
}

} // namespace
} // namespace host
