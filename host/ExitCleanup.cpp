#include "ExitCleanup.h"

#include "BoundedWait.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"

#include <algorithm>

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
    if (!m_deadline) m_deadline = std::chrono::steady_clock::now() + m_limit;
    co_await beforeHide();
    if (!m_steps.tunnelRunning()) co_return;
    co_await bounded(m_steps.unblockDns, "unblock DNS");
    co_await bounded(m_steps.stopTunnel, "stop the tunnel");
}

QCoro::Task<> ExitCleanup::bounded(std::function<QCoro::Task<>()> step, const char* what) {
    // When the step outlives the wait, the quit goes on without it.
    const QString name = QString::fromLatin1(what);
    // A step still gets its start when an earlier one took the whole limit.
    const auto limit = std::max(timeLeft(), std::chrono::milliseconds(20));
    const bool finished = co_await runWithin(std::move(step), limit, name);
    if (!finished) engine::logError(QStringLiteral("quit: gave up waiting to ") + QString::fromLatin1(what));
}

std::chrono::milliseconds ExitCleanup::timeLeft() const {
    if (!m_deadline) return m_limit;
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
    return std::max(rest, std::chrono::milliseconds(0));
}

} // namespace host
