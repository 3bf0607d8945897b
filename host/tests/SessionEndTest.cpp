/*
 * Checks that SessionEnd sends its shutdown notice once, however many callers wait for it, and
 * that a wait ends with the answer or at its limit. The fixture plays the application behind an
 * in-process messenger and holds its reply until the test sets `answer`, which lets a test look at
 * the time between notice and reply.
 */
#include "SessionEnd.h"

#include "AppMessageApi.h"
#include "RunTask.h"
#include "SharedPromise.h"
#include "TestSupport.h"

#include "channels/InProcessMessenger.h"
#include "channels/StandardCodec.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::channels::BinaryMessenger;

// Makes the end of the wait visible as a flag. Both references must outlive the coroutine, which
// resumes from the event loop.
QCoro::Task<> notifyAndMark(SessionEnd& end, bool& done) {
    co_await end.notifyOnce();
    done = true;
}

// The application's end of notifyShutdown: counts the notices and answers [] once released.
class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        messenger.setMessageHandler(hostapi::notifyShutdownChannelName(),
                                    [this](BinaryMessenger::Message) -> QCoro::Task<BinaryMessenger::Message> {
                                        ++notices;
                                        // Counted before this wait, so a test can see that the
                                        // notice arrived while its answer is still held back.
                                        co_await answer.wait();
                                        co_return engine::channels::StandardCodec().encodeMessage(
                                            engine::channels::ValueList{});
                                    });
    }

    engine::channels::InProcessMessenger messenger;
    engine::SharedPromise<> answer;
    int notices = 0;
};

TEST_F(SessionEndTest, EverySourceWaitsForTheOneNotice) {
    SessionEnd end(messenger, 5s);
    bool firstDone = false;
    bool secondDone = false;
    auto first = notifyAndMark(end, firstDone);
    auto second = notifyAndMark(end, secondDone);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return notices == 1; }));
    // The condition never holds, so this just runs events for 100 ms, long enough for a caller
    // that does not wait to show itself.
    engine::testing::processEventsUntil([] { return false; }, 100ms);
    EXPECT_FALSE(firstDone || secondDone);

    answer.setValue();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(notices, 1);
    engine::testing::runTask(end.notifyOnce());  // already answered: at once, nothing sent
    EXPECT_EQ(notices, 1);
}

TEST_F(SessionEndTest, WithoutAnAnswerTheWaitEndsAtItsLimit) {
    SessionEnd end(messenger, 300ms);
    QElapsedTimer clock;
    clock.start();
    end.notifyOnceBlocking();
    EXPECT_EQ(notices, 1);
    // The limit was really waited out: without an answer an earlier return would mean the notice
    // was given up too soon.
    EXPECT_GE(clock.elapsed(), 300);
    answer.setValue();  // a late answer finds nobody waiting
    engine::testing::processEventsUntil([] { return false; }, 50ms);
}

TEST_F(SessionEndTest, TheBlockingFormReturnsOnceAnswered) {
    SessionEnd end(messenger, 5s);
    // Set up before the blocking call, and fired by events that run during it; a wait that ran no
    // events would last the full five seconds.
    QTimer::singleShot(50ms, [this] { answer.setValue(); });
    end.notifyOnceBlocking();
    EXPECT_EQ(notices, 1);
}

// Only the loop's end after the session manager's request is the session's end: a quit of the
// user's own, and a request the user cancelled, send nothing.
TEST_F(SessionEndTest, TheNoticeWaitsForTheLoopsEndAfterTheSessionManagersRequest) {
    SessionEnd end(messenger, 5s);
    // An end without a request before it, then a request without an end after it: neither sends
    // the notice.
    end.applicationEnds();
    end.endRequested();
    engine::testing::processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(notices, 0);

    // The answer is scheduled first because the next call may wait for it before it returns.
    QTimer::singleShot(50ms, [this] { answer.setValue(); });
    end.applicationEnds();
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace host
