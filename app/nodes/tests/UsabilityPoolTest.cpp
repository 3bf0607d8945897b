/*
 * Checks how a usability pool with few places shares them between coroutine callers on the test
 * thread and blocking threads. The tests script the core's answers, start more work than there are
 * places, and only then run the event loop, so the pool's counts can be read while calls are still
 * queued. What the core recorded, the call tags and the highest number in flight, then shows
 * whether the limit and the order held.
 */
#include "NodeTestRig.h"

#include "HandlerRows.h"

#include <QJsonArray>

#include <algorithm>
#include <stop_token>
#include <thread>
#include <vector>

namespace nodes::testing {
namespace {

using engine::testing::processEventsUntil;
using engine::testing::runTask;

// Answers are keyed by tag, and the tests use the row's id as the tag: for row 7 the ping sits
// under handlerUsable, then "7". A delay keeps the call in flight, and its place taken, for that
// long.
QJsonObject delayedAnswer(const QString& tag, int ping, int delayMs = 0) {
    return {{QStringLiteral("handlerUsable"),
             QJsonObject{{tag, QJsonObject{{QStringLiteral("ping"), ping},
                                           {QStringLiteral("ip"), QStringLiteral("10.0.0.1")},
                                           {QStringLiteral("delayMs"), delayMs}}}}}};
}

x::api::HandlerUsableRequest requestFor(const db::OutboundHandler& row) {
    x::api::HandlerUsableRequest request;
    *request.mutable_handler() = db::handlerConfigOfRow(row);
    return request;
}

class UsabilityPoolTest : public NodeTestRig {
protected:
    UsabilityPoolTest() : NodeTestRig({.poolSize = 4}) {}
};

TEST_F(UsabilityPoolTest, AHundredCallsKeepAtMostThePoolsSizeInFlight) {
    const auto rows = storeNodes(100);
    for (const auto& row : rows) script(delayedAnswer(QString::number(row.id), 10, 20));

    std::vector<QCoro::Task<x::api::HandlerUsableResponse>> calls;
    for (const auto& row : rows) calls.push_back(m_pool->handlerUsable(requestFor(row)));
    // Read before any event is processed: 4 calls took the places at once and 100 - 4 = 96 wait.
    EXPECT_EQ(m_pool->inFlight(), 4u);
    EXPECT_EQ(m_pool->waiting(), 96u);
    for (auto& call : calls) EXPECT_EQ(runTask(std::move(call)).ping(), 10);

    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("HandlerUsable")), 100);
    EXPECT_EQ(highestUsableInFlight(), 4);
    EXPECT_EQ(m_pool->inFlight(), 0u);
}

TEST_F(UsabilityPoolTest, QueuedCallsReachTheCoreInTheOrderTheyCame) {
    UsabilityPool single(m_stack->apiClient(), 1);
    const auto rows = storeNodes(8);
    QStringList expected;
    std::vector<QCoro::Task<x::api::HandlerUsableResponse>> calls;
    for (const auto& row : rows) {
        script(delayedAnswer(QString::number(row.id), 10, 5));
        expected << QString::number(row.id);
    }
    // Called from the last row to the first, against the order of storing and scripting, so that
    // only a queue that follows the calls' order gives the reversed tags.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) calls.push_back(single.handlerUsable(requestFor(*it)));
    for (auto& call : calls) runTask(std::move(call));
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(usableCallTags(), expected);
    EXPECT_EQ(highestUsableInFlight(), 1);
}

TEST_F(UsabilityPoolTest, AFailedCallGivesItsErrorAndFreesItsPlace) {
    const auto rows = storeNodes(6);
    // Four failures for six calls: the four that get places at once use them up. The other two can
    // succeed only if a failed call gives its place back.
    script({{QStringLiteral("failures"),
             QJsonObject{{QStringLiteral("HandlerUsable"),
                          QJsonObject{{QStringLiteral("message"), QStringLiteral("core busy")},
                                      {QStringLiteral("count"), 4}}}}}});
    std::vector<QCoro::Task<x::api::HandlerUsableResponse>> calls;
    for (const auto& row : rows) calls.push_back(m_pool->handlerUsable(requestFor(row)));
    QStringList failures;
    for (auto& call : calls) failures << engine::testing::errorTextOf([&] { runTask(std::move(call)); });

    EXPECT_EQ(failures.count(QStringLiteral("core busy")), 4);
    EXPECT_EQ(failures.count(QString()), 2) << "the two queued calls still run";
    EXPECT_EQ(m_pool->inFlight(), 0u);
}

TEST_F(UsabilityPoolTest, ClosingThePoolFailsOnlyTheQueuedCalls) {
    const auto rows = storeNodes(6);
    for (const auto& row : rows) script(delayedAnswer(QString::number(row.id), 10, 200));
    std::vector<QCoro::Task<x::api::HandlerUsableResponse>> calls;
    for (const auto& row : rows) calls.push_back(m_pool->handlerUsable(requestFor(row)));
    // The 200 ms answers keep the first four calls in flight here. They must finish without the
    // pool object, while the two queued ones fail and never reach the core.
    m_pool.reset();

    QStringList failures;
    for (auto& call : calls) failures << engine::testing::errorTextOf([&] { runTask(std::move(call)); });
    EXPECT_EQ(failures, (QStringList{QString(), QString(), QString(), QString(),
                                     QStringLiteral("the node test pool was closed"),
                                     QStringLiteral("the node test pool was closed")}));
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("HandlerUsable")), 4);
}

// Threads of their own and UI callers share the places, and a thread that stops while queued
// leaves the queue without taking one.
TEST_F(UsabilityPoolTest, ThreadsQueueWithTheUiCallersAndAStoppedOneTakesNoPlace) {
    UsabilityPool two(m_stack->apiClient(), 2);
    // Takes one of the two places by hand; the call below takes the other, so the thread after it
    // has to queue.
    auto held = two.places().take({});
    ASSERT_TRUE(held);
    const auto row = storeNodes(1).front();
    // Answered late enough that the queued thread is waiting before the call's place frees,
    // however busy the machine.
    script(delayedAnswer(QString::number(row.id), 10, 1500));
    auto call = two.handlerUsable(requestFor(row));
    EXPECT_EQ(two.inFlight(), 2u);

    std::stop_source stopQueued;
    std::unique_ptr<UsabilityPool::Place> queuedPlace;
    std::jthread queued([&] { queuedPlace = two.places().take(stopQueued.get_token()); });
    ASSERT_TRUE(processEventsUntil([&] { return two.waiting() == 1; }));
    stopQueued.request_stop();
    // The join comes before queuedPlace is read, as the thread writes it. A null place is how take
    // reports that it was stopped.
    queued.join();
    EXPECT_FALSE(queuedPlace);
    EXPECT_EQ(two.waiting(), 0u);

    std::unique_ptr<UsabilityPool::Place> next;
    std::jthread waiter([&] { next = two.places().take({}); });
    // The call has to be run before the join: its answer needs this thread's event loop, and the
    // waiter blocks until the call's place is free.
    EXPECT_EQ(runTask(std::move(call)).ping(), 10);
    waiter.join();
    EXPECT_TRUE(next) << "the UI caller's place went to the waiting thread";
    // Still 2: the place held since the start and the one passed on to the waiter.
    EXPECT_EQ(two.inFlight(), 2u);
    held.reset();
    next.reset();
    EXPECT_EQ(two.inFlight(), 0u);
}

} // namespace
} // namespace nodes::testing
