/*
 * Runs a task to its end and turns its outcome into a value: the error text if it threw a
 * std::exception, nullopt if it succeeded.
 */
#include "TaskFailure.h"

#include "AppError.h"
#include "RunTask.h"

namespace core::testing {

namespace {
QCoro::Task<std::optional<QString>> catchFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return engine::errorText(e);
    }
    co_return std::nullopt;
}
} // namespace

std::optional<QString> failureOf(QCoro::Task<> task) { return engine::testing::runTask(catchFailure(std::move(task))); }

} // namespace core::testing
