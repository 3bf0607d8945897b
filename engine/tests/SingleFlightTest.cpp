/*
 * Checks that two calls of run made while the work is waiting lead to one run whose failure
 * reaches both callers, and that a later call runs the work again. A promise holds the work open,
 * so the order matters: start both callers, drain events, open the gate, then wait for the tasks.
 */
#include "AppError.h"
#include "RunTask.h"
#include "SharedPromise.h"
#include "SingleFlight.h"
#include "TestSupport.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::AppError;
using engine::SharedPromise;
using engine::SingleFlight;

// Records the end of a call as text, so an AppError does not leave the task. The coroutine keeps
// its parameters as references: all four must outlive the task.
QCoro::Task<> runAndRecord(SingleFlight& flight, const std::function<QCoro::Task<>()>& work,
                           const std::function<void(const AppError&)>& onFailure, QStringList& outcomes) {
    try {
        co_await flight.run(work, onFailure);
        outcomes << QStringLiteral("done");
    } catch (const AppError& error) {
        outcomes << error.text();
    }
}

// Callers that come during a run share it and its outcome; the next caller starts afresh.
TEST(SingleFlight, CallersDuringARunShareItsOutcome) {
    SingleFlight flight;
    int runs = 0;
    auto gate = std::make_unique<SharedPromise<>>();
    bool fail = true;
    const std::function<QCoro::Task<>()> work = [&]() -> QCoro::Task<> {
        ++runs;
        co_await gate->wait();
        // Thrown as a runtime_error but caught above as AppError, so run has to convert it and
        // keep the text.
        if (fail) throw std::runtime_error("mirror unreachable");
    };
    QStringList failuresSeen;
    const std::function<void(const AppError&)> onFailure = [&](const AppError& error) { failuresSeen << error.text(); };
    QStringList outcomes;
    QCoro::Task<> first = runAndRecord(flight, work, onFailure, outcomes);
    QCoro::Task<> second = runAndRecord(flight, work, onFailure, outcomes);
    engine::testing::drainEvents();
    EXPECT_TRUE(flight.isRunning());
    gate->setValue();
    engine::testing::runTask(std::move(first));
    engine::testing::runTask(std::move(second));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(outcomes, (QStringList{"mirror unreachable", "mirror unreachable"}));
    // Both callers passed onFailure, yet one failed run reports once.
    EXPECT_EQ(failuresSeen, QStringList{"mirror unreachable"});
    EXPECT_FALSE(flight.isRunning());

    fail = false;
    // The work captured the pointer by reference, so its next run waits on this new gate, which is
    // already open.
    gate = std::make_unique<SharedPromise<>>();
    gate->setValue();
    engine::testing::runTask(flight.run(work, onFailure));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(failuresSeen.size(), 1);
}

} // namespace
