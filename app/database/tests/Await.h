#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace db::testing {

// QCoro::waitFor never returns when the task throws; this one rethrows the task's exception.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [&]() -> QCoro::Task<bool> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            co_return true;
        };
        QCoro::waitFor(wrapper());
        if (error) std::rethrow_exception(error);
    } else {
        auto wrapper = [&]() -> QCoro::Task<std::optional<T>> {
            try {
                co_return co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            co_return std::nullopt;
        };
        auto result = QCoro::waitFor(wrapper());
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace db::testing
