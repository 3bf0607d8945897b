#pragma once

#include "AppError.h"
#include "RunTask.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace core::testing {

// Runs the task to its end on a nested UI loop; the error's text, or empty on success.
QString failureOf(QCoro::Task<> task);

// The task's value, or nothing with failure set to the error's text.
template <typename T>
std::optional<T> resultOf(QCoro::Task<T> task, QString& failure) {
    std::optional<T> result;
    auto capture = [](QCoro::Task<T> inner, std::optional<T>& out, QString& error) -> QCoro::Task<> {
        try {
            out.emplace(co_await std::move(inner));
        } catch (const engine::AppError& e) {
            error = e.text();
        }
    };
    failure.clear();
    engine::testing::runTask(capture(std::move(task), result, failure));
    return result;
}

} // namespace core::testing
