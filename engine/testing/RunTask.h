#pragma once

#include "AppError.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

class QEventLoop;

// QCoro::waitFor never returns when the task throws, nor when it never ends; these run a task to
// its end on the UI loop and rethrow or report its exception instead, and fail the test when the
// task has not ended by the deadline.
namespace engine::testing {

// Twice a single wait's deadline (processEventsUntil): one task may do the work of many waits.
inline constexpr std::chrono::seconds kTaskDeadline{120};

namespace detail {
// Where a task run by runTask leaves its end, and the loop to end when it does. Shared with the
// coroutine.
struct TaskEndBase {
    bool done = false;
    QEventLoop* loop = nullptr;  // the wait's, while it runs
    std::exception_ptr error;
    // Marks the task ended and ends the wait's loop.
    void finish();
};

template <typename T>
struct TaskEnd : TaskEndBase {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<TaskEnd<T>> end) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            end->value.emplace(co_await std::move(task));
    } catch (...) {
        end->error = std::current_exception();
    }
    end->finish();
}

// Runs the UI loop until the task has ended. At the deadline it fails the current test and ends
// the test program: the suite stops at the wait that never ended instead of hanging in it, and
// nothing unwinds under the task, which still runs on what the test made.
void waitForTaskEnd(TaskEndBase& end, std::chrono::milliseconds deadline);
} // namespace detail

// The task's result; its exception is rethrown.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = kTaskDeadline) {
    auto end = std::make_shared<detail::TaskEnd<T>>();
    QCoro::Task<> running = detail::capture(std::move(task), end);
    detail::waitForTaskEnd(*end, deadline);
    if (end->error) std::rethrow_exception(end->error);
    if constexpr (!std::is_void_v<T>) return std::move(*end->value);
}

// The AppError the task failed with, or nothing when it succeeded.
template <typename T>
std::optional<AppError> failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const AppError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace engine::testing
