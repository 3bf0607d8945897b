/*
 * Checks that values pushed into a stream reach subscribers through the event loop, so the tests
 * push first, run events and then look at what arrived. Each subscription is held in a local,
 * because resetting it ends delivery. The replay tests add a latest value that a new subscriber
 * receives first.
 */
#include "Stream.h"
#include "TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using engine::AppError;
using engine::ReplayStream;
using engine::Stream;
using engine::testing::drainEvents;
using engine::testing::processEventsUntil;

TEST(Stream, DeliversQueuedAndInOrderFromAnotherThread) {
    Stream<int> stream;
    std::vector<int> seen;
    auto sub = stream.subscribe([&](const int& v) { seen.push_back(v); });
    std::thread producer([&] {
        for (int i = 0; i < 500; ++i) stream.push(i);
    });
    // After the join all 500 pushes are made, but this thread has run no events, so an empty list
    // proves queuing.
    producer.join();
    EXPECT_TRUE(seen.empty()) << "delivery must be queued, not synchronous";
    // An ASSERT, because the loop below would read past the end of a shorter list.
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 500; }));
    for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Stream, NothingArrivesAfterUnsubscribeEvenIfQueued) {
    Stream<int> stream;
    int count = 0;
    auto sub = stream.subscribe([&](const int&) { ++count; });
    stream.push(1);
    // The 1 is already queued and the 2 comes later; the count stays 0 only if both are dropped.
    sub.reset();
    stream.push(2);
    drainEvents();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stream.subscriberCount(), 0u);
}

TEST(Stream, BroadcastsToEverySubscriberAndClosesOnError) {
    Stream<QString> stream;
    QStringList a, b;
    QString errorSeen;
    bool doneSeen = false;
    auto subA = stream.subscribe([&](const QString& v) { a << v; },
                                 [&](const AppError& e) { errorSeen = e.text(); });
    // With no error handler, this subscriber must get through the failure without having it
    // reported as a normal end.
    auto subB = stream.subscribe([&](const QString& v) { b << v; }, {}, [&] { doneSeen = true; });
    stream.push("x");
    stream.fail(AppError("boom"));
    stream.push("after");
    drainEvents();
    EXPECT_EQ(a, QStringList{"x"});
    EXPECT_EQ(b, QStringList{"x"});
    EXPECT_EQ(errorSeen, "boom");
    EXPECT_FALSE(doneSeen);
}

TEST(Stream, LateSubscriberToClosedStreamIsToldAtOnce) {
    Stream<int> stream;
    stream.close();
    bool done = false;
    auto sub = stream.subscribe([](const int&) {}, {}, [&] { done = true; });
    drainEvents();
    EXPECT_TRUE(done);
}

TEST(ReplayStream, NewSubscriberGetsLatestThenLaterValues) {
    ReplayStream<int> stream(1);
    // Replaces the 1 before anyone subscribes, so the replay starts at 2.
    stream.push(2);
    std::vector<int> seen;
    auto sub = stream.subscribe([&](const int& v) { seen.push_back(v); });
    stream.push(3);
    drainEvents();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_EQ(stream.latest(), 3);
}

TEST(ReplayStream, ReplayKeptThroughACopyAsPlainStream) {
    ReplayStream<int> replay(7);
    // Nothing is pushed to the plain stream itself: the 7 has to travel with the copy.
    Stream<int> plain = replay;
    std::vector<int> seen;
    auto sub = plain.subscribe([&](const int& v) { seen.push_back(v); });
    drainEvents();
    EXPECT_EQ(seen, std::vector<int>{7});
}
