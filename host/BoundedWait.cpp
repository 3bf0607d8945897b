#include "BoundedWait.h"

#include "Detach.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <memory>

namespace host {

QCoro::Task<bool> runWithin(std::function<QCoro::Task<>()> step, std::chrono::milliseconds limit, QString name) {
    // Shared with the detached step: it may outlive this wait.
    auto done = std::make_shared<bool>(false);
    engine::detach(
        [](std::function<QCoro::Task<>()> run, std::shared_ptr<bool> finished) -> QCoro::Task<> {
            try {
                co_await run();
            } catch (...) {
                *finished = true;
                throw;
            }
            *finished = true;
        }(std::move(step), done),
        name);
    // By the clock: a busy loop's ticks come late.
    const auto until = std::chrono::steady_clock::now() + limit;
    QTimer tick;
    while (!*done && std::chrono::steady_clock::now() < until) {
        tick.start(std::chrono::milliseconds(20));
        co_await tick;
    }
    co_return *done;
}

} // namespace host
