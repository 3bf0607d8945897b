#include "CapturedLog.h"
#include "AppError.h"
#include "Detach.h"
#include "FakeClock.h"
#include "SharedPromise.h"
#include "TestSupport.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>

using engine::testing::CapturedLog;
using engine::AppError;
using engine::SharedPromise;
using engine::testing::drainEvents;
using engine::testing::FakeClock;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> failsAfter(SharedPromise<>& gate) {
    co_await gate.wait();
    throw AppError("no route to core");
}

QCoro::Task<> waitAndRecord(SharedPromise<int>& promise, std::vector<int>& order, int id) {
    const int value = co_await promise.wait();
    order.push_back(id * 100 + value);
}

} // namespace

TEST(Detach, ThrownExceptionBecomesLogLineNotCrash) {
    CapturedLog log;
    SharedPromise<> gate;
    engine::detach(failsAfter(gate), "start");
    gate.setValue();
    drainEvents();
    EXPECT_NE(log.text().find("error start error: no route to core"), std::string::npos) << log.text();
}

TEST(Detach, ForeignExceptionTypesAreCaughtToo) {
    CapturedLog log;
    engine::detach([]() -> QCoro::Task<> {
        throw std::runtime_error("plain failure");
        co_return;
    }(), "updateGeo");
    drainEvents();
    EXPECT_NE(log.text().find("updateGeo error: plain failure"), std::string::npos) << log.text();
}

TEST(SharedPromise, WaitersResumeInOrderWithTheValue) {
    SharedPromise<int> promise;
    std::vector<int> order;
    auto a = waitAndRecord(promise, order, 1);
    auto b = waitAndRecord(promise, order, 2);
    promise.setValue(5);
    promise.setValue(9);  // a one-shot: later values are ignored
    EXPECT_TRUE(order.empty()) << "waiters resume from the loop, not inside setValue";
    drainEvents();
    EXPECT_EQ(order, (std::vector<int>{105, 205}));
    auto c = waitAndRecord(promise, order, 3);  // already ready: no suspension
    EXPECT_EQ(order.back(), 305);
}

TEST(SharedPromise, ErrorReachesEveryWaiterAndAbandonFailsThem) {
    std::vector<QString> errors;
    auto waitFor = [&](SharedPromise<>& p) -> QCoro::Task<> {
        try {
            co_await p.wait();
        } catch (const AppError& e) {
            errors.push_back(e.text());
        }
    };
    {
        SharedPromise<> promise;
        auto a = waitFor(promise);
        promise.setError(AppError("failed to start"));
        drainEvents();
        auto abandoned = std::make_unique<SharedPromise<>>();
        auto b = waitFor(*abandoned);
        abandoned.reset();
        drainEvents();
    }
    EXPECT_EQ(errors, (std::vector<QString>{"failed to start", "The operation was abandoned"}));
}

TEST(FakeClock, AdvanceResumesDueSleepersInOrder) {
    FakeClock clock;
    std::vector<int> woke;
    auto sleeper = [&](std::chrono::milliseconds d, int id) -> QCoro::Task<> {
        co_await clock.sleep(d);
        woke.push_back(id);
    };
    const QDateTime start = clock.now();
    auto a = sleeper(3s, 3);
    auto b = sleeper(1s, 1);
    auto c = sleeper(2s, 2);
    clock.advance(2s);
    EXPECT_EQ(woke, (std::vector<int>{1, 2}));
    clock.advance(1s);
    EXPECT_EQ(woke, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(start.msecsTo(clock.now()), 3000);
}

// A sleeper left waiting at the end of a test would be a leaked coroutine.
TEST(FakeClock, SleepersStillWaitingWhenItGoesRunToTheirEnd) {
    auto clock = std::make_unique<FakeClock>();
    FakeClock& sleepingOn = *clock;
    std::vector<int> steps;
    auto sleeper = [&](std::chrono::milliseconds d, int id) -> QCoro::Task<> {
        co_await sleepingOn.sleep(d);
        steps.push_back(id);
        co_await sleepingOn.sleep(d);  // asked for while the clock goes
        steps.push_back(-id);
    };
    auto later = sleeper(2s, 2);
    auto sooner = sleeper(1s, 1);
    clock.reset();
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 2, -2}));
    EXPECT_TRUE(later.isReady());
    EXPECT_TRUE(sooner.isReady());
}
