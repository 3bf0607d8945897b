#pragma once

#include <QCoroTask>
#include <QString>

namespace engine {

namespace detail {
QCoro::Task<> runDetached(QCoro::Task<> task, QString name);

template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
    co_await std::move(task);
}
} // namespace detail

// Starts a task that nobody awaits. Every exception it throws is logged as "<name> error" and
// reported instead of being lost (an unobserved task keeps its exception silently) or ending
// the process.
template <typename T>
void detach(QCoro::Task<T> task, const QString& name) {
    if constexpr (std::is_void_v<T>) {
        detail::runDetached(std::move(task), name);
    } else {
        detail::runDetached(detail::discardResult(std::move(task)), name);
    }
}

} // namespace engine
