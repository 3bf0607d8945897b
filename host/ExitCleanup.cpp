#include "ExitCleanup.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <memory>

namespace host {

ExitCleanup::ExitCleanup(Steps steps, std::chrono::milliseconds limit) : m_steps(std::move(steps)), m_limit(limit) {}

QCoro::Task<> ExitCleanup::beforeHide() {
    if (!m_steps.systemProxySet()) co_return;
    try {
        co_await m_steps.removeSystemProxy();
        m_steps.clearSystemProxySet();
    } catch (const std::exception& e) {
        engine::reportError(QStringLiteral("_beforeExitCleanup"), engine::errorText(e));
        engine::logError(QStringLiteral("_beforeExitCleanup"), e);
    }
}

QCoro::Task<> ExitCleanup::beforeQuit() {
    co_await beforeHide();
    if (!m_steps.tunnelRunning()) co_return;
    co_await bounded(m_steps.unblockDns, "unblock DNS");
    co_await bounded(m_steps.stopTunnel, "stop the tunnel");
}

QCoro::Task<> ExitCleanup::bounded(std::function<QCoro::Task<>()> step, const char* what) {
    // The step runs detached: when it outlives the wait, the quit goes on without it.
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
        QString::fromLatin1(what));
    QTimer tick;
    const auto slice = std::chrono::milliseconds(20);
    for (auto waited = std::chrono::milliseconds(0); !*done && waited < m_limit; waited += slice) {
        tick.start(slice);
        co_await tick;
    }
    if (!*done) engine::logError(QStringLiteral("quit: gave up waiting to ") + QString::fromLatin1(what));
}

} // namespace host
