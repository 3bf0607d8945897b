#include "TimerClock.h"

#include "TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using engine::TimerClock;
using namespace std::chrono_literals;

namespace {

TEST(TimerClock, ASleepEndsOnceItsTimeHasPassed) {
    TimerClock clock;
    bool woke = false;
    const std::chrono::milliseconds start = clock.monotonic();
    // A named lambda: the coroutine reads its captures after the first suspension.
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await clock.sleep(50ms);
        woke = true;
    };
    auto task = sleeper();
    EXPECT_FALSE(woke);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return woke; }));
    EXPECT_GE(clock.monotonic() - start, 50ms);
}

// Nobody fires a timer once the clock has gone: its sleepers run to their end as it goes.
TEST(TimerClock, SleepersStillWaitingWhenItGoesRunToTheirEnd) {
    auto clock = std::make_unique<TimerClock>();
    TimerClock& sleepingOn = *clock;
    QStringList steps;
    auto sleeper = [&](QString name) -> QCoro::Task<> {
        co_await sleepingOn.sleep(24h);
        steps << name + QStringLiteral(" woke");
        co_await sleepingOn.sleep(24h);  // asked for while the clock goes
        steps << name + QStringLiteral(" ended");
    };
    auto first = sleeper(QStringLiteral("first"));
    auto second = sleeper(QStringLiteral("second"));
    engine::testing::drainEvents();
    EXPECT_TRUE(steps.isEmpty());

    clock.reset();
    EXPECT_EQ(steps, (QStringList{"first woke", "first ended", "second woke", "second ended"}));
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
}

} // namespace
