#include "CoreTunnelWindows.h"

#include "AppError.h"
#include "CoreWorkerClient.h"
#include "Log.h"
#include "Executor.h"

#include "x/config.pb.h"

#include <exception>
#include <utility>

namespace core {

CoreTunnelWindows::CoreTunnelWindows(std::shared_ptr<const CoreLibraryLoader> loader)
    : m_loader(std::move(loader)) {}

CoreTunnelWindows::~CoreTunnelWindows() = default;

void CoreTunnelWindows::setStatus(YxStatus status) {
    m_status = status;
    m_statusStream.push(CoreStatusEvent{status});
}

QCoro::Task<> CoreTunnelWindows::start(x::YxConfig config, ExitHandler exitHandler) {
    if (m_status != YxStatus::disconnected) throw engine::AppError(QString::fromLatin1(kNotStoppedError));
    setStatus(YxStatus::connecting);
    m_exitDuringStart.reset();
    // The idle worker of a core that ended by itself goes before a new one comes.
    if (m_workerClient) {
        m_workerClient->shutdown();
        m_workerClient.reset();
    }

    std::unique_ptr<CoreWorkerClient> spawned;
    std::exception_ptr failure;
    QString failureText;
    try {
        spawned = co_await CoreWorkerClient::spawn(
            m_loader, [this, exitHandler](const QString& text) { onCoreExit(exitHandler, text); });
    } catch (const std::exception& e) {
        failure = std::current_exception();
        failureText = engine::errorText(e);
    }
    if (failure) {
        engine::logDebug(failureText);
        setStatus(YxStatus::disconnected);
        std::rethrow_exception(failure);
    }

    m_workerClient = std::move(spawned);
    CoreWorkerClient* worker = m_workerClient.get();
    try {
        co_await worker->sendConfig(config);
    } catch (const std::exception& e) {
        failure = std::current_exception();
        failureText = engine::errorText(e);
    }
    if (failure) {
        engine::logDebug(failureText);
        if (m_workerClient.get() == worker) {
            m_workerClient->shutdown();
            m_workerClient.reset();
        }
        m_exitDuringStart.reset();
        setStatus(YxStatus::disconnected);
        std::rethrow_exception(failure);
    }
    setStatus(YxStatus::connected);
    if (auto exit = std::exchange(m_exitDuringStart, std::nullopt)) onCoreExit(exit->handler, exit->text);
}

QCoro::Task<> CoreTunnelWindows::stop() {
    if (m_status == YxStatus::disconnected) {
        engine::logDebug(QString::fromLatin1(kAlreadyStoppedNotice));
        co_return;
    }
    setStatus(YxStatus::disconnecting);
    std::exception_ptr failure;
    QString failureText;
    try {
        if (!m_workerClient) throw engine::AppError(QString::fromLatin1(kNoWorkerError));
        CoreWorkerClient* worker = m_workerClient.get();
        co_await worker->stop();
        setStatus(YxStatus::disconnected);
        if (m_workerClient.get() == worker) {
            m_workerClient->shutdown();
            m_workerClient.reset();
        }
    } catch (const std::exception& e) {
        failure = std::current_exception();
        failureText = engine::errorText(e);
    }
    if (failure) {
        engine::logDebug(failureText);
        setStatus(YxStatus::unknown);
        std::rethrow_exception(failure);
    }
}

void CoreTunnelWindows::onCoreExit(const ExitHandler& handler, const QString& text) {
    if (m_status == YxStatus::connecting) {
        // Start's answer came first but start has not resumed yet: let it finish, then exit.
        m_exitDuringStart = PendingExit{handler, text};
        return;
    }
    if (handler) handler(text);
    setStatus(YxStatus::disconnected);
    // A request still waiting ends the worker itself when its answer comes.
    if (m_workerClient && !m_workerClient->hasPendingRequests()) retireWorkerClient();
}

void CoreTunnelWindows::retireWorkerClient() {
    // Called from inside the client's own reply handling: end it now, destroy it later.
    std::shared_ptr<CoreWorkerClient> retired(std::move(m_workerClient));
    retired->shutdown();
    engine::postToUi([retired] {});
}

} // namespace core
