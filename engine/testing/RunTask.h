#pragma once

#include "AppError.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// QCoro::waitFor never returns when the task throws; these run a task to its end on a nested
// loop and rethrow or report its exception instead.
namespace engine::testing {

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& out, std::exception_ptr& error) {
    try {
        out.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

// The task's result; its exception is rethrown.
template <typename T>
T runTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        QCoro::waitFor(detail::capture(std::move(task), out, error));
        if (error) std::rethrow_exception(error);
        return std::move(*out);
    }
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
