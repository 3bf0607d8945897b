#include "CoreController.h"

#include "CoreEventSinks.h"
#include "CoreTunnel.h"
#include "CoreTunnelWindows.h"
#include "DnsBlocking.h"
#include "MessageHost.h"
#include "RunConfigBuilder.h"
#include "TlsCertificate.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "CallTracker.h"
#include "ChannelFactory.h"
#include "ClientServiceClient.h"
#include "Detach.h"
#include "Log.h"
#include "SettingsStore.h"
#include "SharedPromise.h"
#include "SystemProxy.h"

#include <QDir>
#include <QScopeGuard>

#include <exception>
#include <utility>

namespace core {

using engine::AppError;

namespace {

bool isPortClash(const QString& text) {
    return text.contains(QLatin1String("address in use"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("address already in use"), Qt::CaseInsensitive);
}

} // namespace

CoreController::CoreController(CoreControllerServices services)
    : m_services(std::move(services)), m_calls(std::make_shared<core_api::CallTracker>()) {
    m_statusSubscription = m_services.tunnel.statusStream().subscribe(
        [this](const CoreStatusEvent& event) { onTunnelStatus(event.status); });
    m_subscriptionUpdates = m_services.subscriptions.listen(
        [this] { engine::detach(notifyHandlerChange(), QStringLiteral("notifyHandlerChange")); });
}

CoreController::~CoreController() { *m_nodeList = nullptr; }

YxStatus CoreController::status() const { return m_services.tunnel.status(); }

const engine::ReplayStream<CoreStatusEvent>& CoreController::statusStream() const {
    return m_services.tunnel.statusStream();
}

const engine::ReplayStream<x::clientgrpc::HandlerBeingUsed>& CoreController::handlerBeingUsedStream() const {
    return m_handlerBeingUsed;
}

QCoro::Task<> CoreController::startCore() {
    // Refused before anything changes: a second start would replace the certificate and port
    // that the running core's client needs.
    if (m_starting || status() != YxStatus::disconnected)
        throw AppError(QString::fromLatin1(kNotStoppedError));
    m_starting = true;
    m_startEnded = std::make_shared<engine::SharedPromise<void>>();
    auto clearStarting = qScopeGuard([this, ended = m_startEnded] {
        m_starting = false;
        ended->setValue();
    });
    dropClient();  // it belongs to an earlier core's port and certificate
    if (auto cleanup = m_exitCleanup) co_await cleanup->wait();

    engine::logDebug(QStringLiteral("start"));
    m_certificate = co_await generateTlsCertificate(m_services.library);
    x::YxConfig config;
    // The builder's ports were free when it probed them; another program may bind one before
    // the core does. A fresh build probes fresh ones.
    for (int attempt = 1;; ++attempt) {
        config = co_await m_services.configBuilder.buildRunConfig(m_certificate->certificate());
        m_apiPort = static_cast<quint16>(config.grpc().port());
        m_startedGeo = config.geo();
        holdGeo(config.geo());
        m_liveDns = config.dns();
        if (m_services.settings.shareLog()) {
            const QString path =
                QDir(m_services.tunnelLogsDirectory).filePath(QString::fromLatin1(kCoreStdErrFileName));
            config.set_redirectstderr(path.toStdString());
        }
        // Named, not written inside the co_await: g++ 12 destroys a capturing lambda's temporary twice there.
        CoreTunnelPlatform::ExitHandler onExit = [this](const QString& text) { onCoreExit(text); };
        QString clash;
        try {
            co_await m_services.tunnel.start(config, std::move(onExit));
        } catch (const std::exception& e) {
            const QString text = engine::errorText(e);
            // A stop or quit asked for meanwhile ends the start here.
            if (attempt >= kStartAttempts || !isPortClash(text) || m_stopping || m_shuttingDown) throw;
            clash = text;
        }
        if (clash.isNull()) break;
        engine::logDebug(QStringLiteral("start attempt %1: %2").arg(attempt).arg(clash));
    }

    // The configuration that was started decides, not a setting that may have changed since.
    std::exception_ptr failure;
    QString failedStep;
    QString failureText;
    try {
        if (config.has_sysproxy()) {
            if (!m_shuttingDown) {
                platform::SystemProxySettings proxy;
                proxy.server = QString::fromStdString(config.sysproxy().httpproxyaddress()) + QLatin1Char(':') +
                               QString::number(config.sysproxy().httpproxyport());
                proxy.bypass = QString::fromLatin1(kSystemProxyBypass);
                failedStep = QStringLiteral("start setSystemProxy");
                co_await m_services.systemProxy.set(std::move(proxy));
                m_systemProxySet = true;
            }
        } else if (config.has_tun()) {
            failedStep = QStringLiteral("start block dns");
            co_await m_services.dns.blockDefaultDns(QString::fromStdString(config.tun().device().name()));
        }
    } catch (const std::exception& e) {
        failure = std::current_exception();
        failureText = engine::errorText(e);
    }
    if (failure) {
        engine::reportError(failedStep, failureText);
        engine::detach(m_services.tunnel.stop(), QStringLiteral("stop"));
        std::rethrow_exception(failure);
    }
    engine::logDebug(QStringLiteral("start done"));
}

QCoro::Task<> CoreController::stopCore() {
    if (m_stopping) co_return;
    m_stopping = true;
    auto clearStopping = qScopeGuard([this] { m_stopping = false; });
    engine::logDebug(QStringLiteral("stop"));
    // A stop during connecting would leave the core running once its start succeeds.
    co_await waitWhileConnecting();
    cancelCommunicate();
    cancelDatabaseWatchers();

    std::exception_ptr failure;
    QString failureText;
    try {
        co_await m_services.tunnel.stop();
    } catch (const std::exception& e) {
        failure = std::current_exception();
        failureText = engine::errorText(e);
    }
    if (!failure) {
        m_lastStopError.reset();
        dropClient();
        engine::logDebug(QStringLiteral("stop done"));
    } else {
        m_lastStopError = failureText;
        engine::logError(QStringLiteral("stop error: ") + failureText);
        engine::reportError(QStringLiteral("stop error"), failureText);
    }
    co_await removeSystemProxyAndDnsBlock();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> CoreController::removeSystemProxyAndDnsBlock() {
    if (m_systemProxySet) {
        QString failure;
        try {
            co_await m_services.systemProxy.remove();
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        m_systemProxySet = false;
        if (!failure.isNull()) {
            engine::logError(QStringLiteral("removeSystemProxy error: ") + failure);
            engine::reportError(QStringLiteral("removeSystemProxy error"), failure);
            m_services.messages.showLocalized(
                QStringLiteral("移除系统代理失败，请手动在设置中移除"),
                QStringLiteral("Failed to remove system proxy, please remove it mannually at Settings > System Proxy."));
        }
    }
    QString failure;
    try {
        co_await m_services.dns.unblockDefaultDns();
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (!failure.isNull()) {
        engine::logError(QStringLiteral("undoBlockDns error: ") + failure);
        engine::reportError(QStringLiteral("undoBlockDns error"), failure);
        m_services.messages.showLocalized(
            QStringLiteral("移除WFP设置失败，请关闭此应用，WFP设置将在应用关闭后自动移除"),
            QStringLiteral("Failed to remove the WFP filter for blocking dns traffic of primary NIC, please close "
                           "this app which can remove the filter"));
    }
}

void CoreController::onCoreExit(const QString& text) {
    engine::logError(QStringLiteral("onSelfShutdown: ") + text);
    // A dead core must not leave the machine pointed at its ports or cut off from DNS.
    cancelCommunicate();
    cancelDatabaseWatchers();
    dropClient();
    engine::detach(cleanUpAfterCoreExit(), QStringLiteral("onSelfShutdown clean-up"));
}

QCoro::Task<> CoreController::cleanUpAfterCoreExit() {
    auto done = std::make_shared<engine::SharedPromise<void>>();
    m_exitCleanup = done;
    co_await removeSystemProxyAndDnsBlock();
    if (m_exitCleanup == done) m_exitCleanup.reset();
    done->setValue();
}

QCoro::Task<> CoreController::restartCore() {
    ++m_restarting;
    auto clearRestarting = qScopeGuard([this] { --m_restarting; });
    co_await waitWhileConnecting();
    if (status() != YxStatus::connected) co_return;
    co_await stopCore();
    // stopCore returns at once while someone else's stop runs; that stop may fail.
    const YxStatus ended = co_await waitUntilDisconnected();
    if (ended != YxStatus::disconnected)
        throw AppError(m_lastStopError.value_or(QString::fromLatin1(kNotStoppedError)));
    co_await startCore();
    tellRestarted();
}

void CoreController::tellRestarted() {
    m_services.messages.showLocalized(QStringLiteral("已重新连接以应用更改"), QStringLiteral("Reconnected to apply the change"));
}

QCoro::Task<YxStatus> CoreController::waitForStatus(bool (*reached)(YxStatus)) {
    if (reached(status())) co_return status();
    engine::SharedPromise<YxStatus> outcome;
    auto subscription = m_services.tunnel.statusStream().subscribe(
        [&outcome, reached](const CoreStatusEvent& event) {
            if (reached(event.status)) outcome.setValue(event.status);
        },
        [&outcome](const AppError& error) { outcome.setError(error); });
    co_return co_await outcome.wait();
}

QCoro::Task<> CoreController::waitWhileConnecting() {
    // A change or stop that went on at a retry's "disconnected" would be lost to the attempt after.
    if (m_starting) {
        const std::shared_ptr<engine::SharedPromise<void>> ended = m_startEnded;
        co_await ended->wait();
    }
    co_await waitForStatus([](YxStatus s) { return s != YxStatus::connecting; });
}

QCoro::Task<YxStatus> CoreController::waitUntilDisconnected() {
    return waitForStatus([](YxStatus s) { return s == YxStatus::disconnected || s == YxStatus::unknown; });
}

QCoro::Task<std::shared_ptr<core_api::ClientServiceClient>> CoreController::getXClient() {
    // QCoro moves whatever co_return names, so hand out a copy and keep the member.
    if (m_client) co_return std::shared_ptr<core_api::ClientServiceClient>(m_client);
    if (!m_certificate) throw AppError(QString::fromLatin1(kCertificateNotFound));
    if (m_calls->isClosed()) throw AppError(QStringLiteral("The core's control client is closed"));
    // Made in one go on the UI thread (the channel connects lazily), so callers never race to
    // make two.
    QString failure;
    try {
        m_channel = core_api::createCoreChannel(clientCertificateCredentials(*m_certificate), m_apiPort.value_or(0),
                                               m_calls);
        m_client = std::make_shared<core_api::ClientServiceClient>(m_channel);
        co_return std::shared_ptr<core_api::ClientServiceClient>(m_client);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    m_channel.reset();
    engine::logError(QStringLiteral("get x client error: ") + failure);
    engine::reportError(QStringLiteral("get x client error"), failure);
    throw AppError(failure);
}

void CoreController::cancelCalls() {
    cancelCommunicate();
    m_calls->closeAndCancel();
}

bool CoreController::hasOpenCalls() const { return m_calls->openCalls() > 0; }

void CoreController::closeChannels() {
    m_client.reset();
    m_channel.reset();
    m_retiredChannels.clear();
}

void CoreController::dropClient() {
    m_client.reset();
    // The channel is kept, idle, for the controller's life: a call or stream still under way
    // must never hold its last reference, because gRPC would then destroy it on its own
    // callback thread, which that thread pool cannot survive.
    if (m_channel) m_retiredChannels.push_back(std::move(m_channel));
}

void CoreController::onTunnelStatus(YxStatus status) {
    if (status == YxStatus::connected) {
        engine::detach(listenCommunicate(), QStringLiteral("listenCommunicate"));
        watchDatabaseSets();
    } else if (status == YxStatus::disconnected) {
        cancelCommunicate();
        cancelDatabaseWatchers();
        dropClient();
    }
}

} // namespace core
