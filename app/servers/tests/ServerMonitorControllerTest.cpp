/*
 * Drives a ServerMonitorController against fake operations: tests push samples, ends and errors
 * into the stream it opened, then check the emitted states, the snack bar text and the log. The
 * fixture collects emitted states in seen through a subscription, and started() hands a test the
 * stream to feed. Delivery goes through the event loop, so a test has to process events after a
 * push before it can judge the result.
 */
#include "CapturedLog.h"
#include "FakeClock.h"
#include "FakeServerOperations.h"
#include "ServerMonitorController.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::processEventsUntil;
using servers::testing::sample;

namespace {

db::SshServer monitoredServer() {
    db::SshServer server;
    server.id = 4;
    server.name = "box";
    return server;
}

// Member order is a lifetime rule. The controller is built from server, operations and snackBars,
// so they are declared before it and destroyed after it. The subscription comes last and is
// released first, before seen, which its callback appends to.
class ServerMonitorControllerTest : public ::testing::Test {
protected:
    ServerMonitorControllerTest() {
        snackBars.attachHost();
        subscription = controller->states().subscribe([this](const ServerMonitorState& s) { seen.push_back(s); });
    }

    // Starts and waits until the fake opened the stream.
    servers::testing::FakeServerOperations::OpenedStream& started() {
        // Counted before the start is handled, so the wait ends on a stream opened by this call
        // and not on one left from an earlier start.
        const std::size_t before = operations.streams.size();
        controller->handle(StartServerMonitor{});
        EXPECT_TRUE(processEventsUntil([&] { return operations.streams.size() > before; }));
        return operations.streams.back();
    }
    // Compares the newest recorded state alone; a wanted state that another has already replaced
    // does not count. The empty check comes first because back() needs an element.
    bool reached(const ServerMonitorState& state) {
        return processEventsUntil([&] { return !seen.empty() && seen.back() == state; });
    }
    // Gives an empty string when no snack bar is current, which is how tests check that nothing
    // was shown.
    QString snackText() const {
        const auto current = snackBars.current();
        return current ? current->text : QString();
    }

    engine::testing::CapturedLog log;
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
    servers::testing::FakeServerOperations operations;
    db::SshServer server = monitoredServer();
    std::unique_ptr<ServerMonitorController> controller =
        std::make_unique<ServerMonitorController>(server, operations, snackBars);
    std::vector<ServerMonitorState> seen;
    engine::Subscription subscription;
};

TEST_F(ServerMonitorControllerTest, SamplesFollowConnectingOneStateEach) {
    auto& stream = started();
    // The stream is open but has delivered nothing, so opening alone must not leave the connecting
    // state.
    EXPECT_EQ(controller->state(), ServerMonitorState(ServerMonitorConnecting{}));
    stream.messages.push(sample(10, 1, 2, 3, 4, 5, 6));
    stream.messages.push(sample(20, 1, 2, 3, 4, 5, 6));
    ASSERT_TRUE(reached(ServerMonitorData{sample(20, 1, 2, 3, 4, 5, 6)}));
    // Both samples were pushed before events ran again; the entry just before the last one shows
    // that the first still got a state of its own.
    EXPECT_EQ(seen.at(seen.size() - 2), ServerMonitorState(ServerMonitorData{sample(10, 1, 2, 3, 4, 5, 6)}));
    EXPECT_EQ(operations.calls, std::vector<QString>{"monitor box"});
}

TEST_F(ServerMonitorControllerTest, NormalEndFailsWithStreamEndedAndRetryOpensAgain) {
    auto& stream = started();
    stream.messages.push(sample(10, 1, 2, 3, 4, 5, 6));
    stream.messages.close();
    ASSERT_TRUE(reached(ServerMonitorFailed{QStringLiteral("连接断开")}));
    EXPECT_EQ(snackText(), "") << "an end is no error";
    EXPECT_FALSE(log.contains("server status error"));

    controller->handle(RetryServerMonitor{});
    // A count of 2 shows that the retry opened a new stream, since the closed one can deliver
    // nothing more.
    ASSERT_TRUE(processEventsUntil([&] { return operations.streams.size() == 2; }));
    EXPECT_EQ(controller->state(), ServerMonitorState(ServerMonitorConnecting{}));
    operations.streams.back().messages.push(sample(1, 1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(reached(ServerMonitorData{sample(1, 1, 2, 3, 4, 5, 6)}));
}

TEST_F(ServerMonitorControllerTest, ErrorsShowWhatTheyMeanWithTheirTextLogAndFail) {
    struct Case {
        const char* name;
        bool failOpening;
    };
    // A stream that breaks after opening and one that fails to open must be reported in the same
    // way: failed state, snack bar and log.
    for (const Case c : {Case{"stream", false}, Case{"opening", true}}) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's message, so that the text checks below read the one from
        // this round.
        snackBars.hideCurrent();
        if (c.failOpening) {
            operations.failMonitor = engine::AppError("Auth secret not found");
            controller->handle(StartServerMonitor{});
            // The state carries the bare error text, while the snack bar puts an explanation first
            // and the same text after "Details:".
            ASSERT_TRUE(reached(ServerMonitorFailed{"Auth secret not found"}));
            EXPECT_TRUE(snackText().startsWith("Cannot read the server's status: The server's saved password"))
                << snackText().toStdString();
            EXPECT_TRUE(snackText().endsWith("\nDetails: Auth secret not found"));
        } else {
            auto& stream = started();
            stream.messages.fail(engine::AppError("host key mismatch", 2));
            ASSERT_TRUE(reached(ServerMonitorFailed{"host key mismatch"}));
            EXPECT_TRUE(snackText().startsWith("Cannot read the server's status: The server's host key differs"))
                << snackText().toStdString();
            EXPECT_TRUE(snackText().endsWith("\nDetails: host key mismatch"));
        }
        EXPECT_TRUE(log.contains("error server status error")) << log.text();
    }
}

TEST_F(ServerMonitorControllerTest, CancelledStatusIsIgnored) {
    auto& stream = started();
    stream.messages.push(sample(10, 1, 2, 3, 4, 5, 6));
    ASSERT_TRUE(reached(ServerMonitorData{sample(10, 1, 2, 3, 4, 5, 6)}));
    stream.messages.fail(engine::AppError("Cancelled", 1));
    // The expected outcome is that nothing happens, so there is no condition to wait for; events
    // run for a while and the checks follow.
    engine::testing::processEventsFor();
    EXPECT_EQ(controller->state(), ServerMonitorState(ServerMonitorData{sample(10, 1, 2, 3, 4, 5, 6)}));
    EXPECT_EQ(snackText(), "");
    EXPECT_FALSE(log.contains("server status error"));
}

TEST_F(ServerMonitorControllerTest, ClosingCancelsSilentlyAndEmitsNothingMore) {
    auto& stream = started();
    stream.messages.push(sample(10, 1, 2, 3, 4, 5, 6));
    ASSERT_TRUE(reached(ServerMonitorData{sample(10, 1, 2, 3, 4, 5, 6)}));
    const std::size_t states = seen.size();
    controller->close();
    // Checked before any events are processed, so close() has to cancel the stream within the call
    // itself.
    EXPECT_TRUE(*stream.cancelled);
    // A late sample and a new start are both tried after closing; neither may add a state to the
    // count taken above.
    stream.messages.push(sample(99, 1, 2, 3, 4, 5, 6));
    controller->handle(StartServerMonitor{});
    engine::testing::processEventsFor();
    EXPECT_EQ(seen.size(), states);
    EXPECT_EQ(operations.streams.size(), 1u) << "a closed controller opens nothing";
    EXPECT_EQ(snackText(), "");
    EXPECT_FALSE(log.contains("server status error"));
}

TEST_F(ServerMonitorControllerTest, StreamOpenedAfterCloseOrRestartIsCancelledAtOnce) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        // Holding the gates keeps the opening pending while the controller is closed or destroyed,
        // so the stream turns up when nobody wants it any more.
        operations.holdGates();
        controller->handle(StartServerMonitor{});
        // Lets the start run up to the held gate and emit its states, so that the counts below are
        // a settled baseline.
        engine::testing::drainEvents();
        const std::size_t states = seen.size();
        const std::size_t opened = operations.streams.size();
        if (destroy) controller.reset();
        else controller->close();
        operations.openGates();
        // This round's stream: the last round's is cancelled already.
        ASSERT_TRUE(processEventsUntil(
            [&] { return operations.streams.size() > opened && *operations.streams.back().cancelled; }));
        EXPECT_EQ(seen.size(), states);
        // The next round needs a fresh controller: a closed one opens nothing, and after reset()
        // the pointer is null.
        controller = std::make_unique<ServerMonitorController>(server, operations, snackBars);
    }
    EXPECT_EQ(snackText(), "");
}

TEST_F(ServerMonitorControllerTest, RetryCancelsThePreviousStreamFirst) {
    auto& first = started();
    // Copied before the second start, so that the check does not go through a reference into
    // streams after another element was added.
    auto firstCancelled = first.cancelled;
    auto& second = started();
    EXPECT_TRUE(*firstCancelled);
    EXPECT_FALSE(*second.cancelled);
    second.messages.push(sample(3, 1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(reached(ServerMonitorData{sample(3, 1, 2, 3, 4, 5, 6)}));
    EXPECT_EQ(snackText(), "");
}

} // namespace
