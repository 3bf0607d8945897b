/*
 * Runs a coroutine task to its end inside a synchronous test and hands back its value or its
 * exception. A wrapper coroutine catches whatever the task throws and stores it, so the awaited
 * wrapper itself completes normally.
 */
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// QCoro::waitFor never returns when the task throws; these run a task to its end and rethrow.
namespace shell_test {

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

template <typename T>
T run(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        // Starts empty, so T needs no default constructor. The wrapper writes through references
        // to these locals, which stay alive because waitFor blocks until it is done.
        std::optional<T> out;
        QCoro::waitFor(detail::capture(std::move(task), out, error));
        if (error) std::rethrow_exception(error);
        return std::move(*out);
    }
}

} // namespace shell_test
