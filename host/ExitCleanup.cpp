#include "ExitCleanup.h"

#include "BoundedWait.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"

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
    // When the step outlives the wait, the quit goes on without it.
    const QString name = QString::fromLatin1(what);
    const bool finished = co_await runWithin(std::move(step), m_limit, name);
    if (!finished) engine::logError(QStringLiteral("quit: gave up waiting to ") + QString::fromLatin1(what));
}

} // namespace host
