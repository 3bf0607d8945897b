// The live changes of CoreController: settings that reach the running core without a restart.
#include "CoreController.h"

#include "CoreTunnelWindows.h"
#include "MessageHost.h"
#include "RunConfigBuilder.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "ClientServiceClient.h"
#include "ConfigRowReader.h"
#include "Detach.h"
#include "Log.h"
#include "RowQueries.h"
#include "SelectorSection.h"
#include "SettingsStore.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace core {

using Client = std::shared_ptr<core_api::ClientServiceClient>;

namespace {

bool contains(const std::vector<QString>& tags, const QString& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The live changes care only whether the core took a change, not what it answered.
template <typename Reply>
QCoro::Task<> withoutReply(QCoro::Task<Reply> call) {
    co_await std::move(call);
}

} // namespace

QCoro::Task<Client> CoreController::clientWhenConnected() {
    co_await waitWhileConnecting();
    if (status() != YxStatus::connected) co_return Client();
    co_return co_await getXClient();
}

void CoreController::stopAfterFailure() {
    engine::detach(stopCore(), QStringLiteral("stop"));
}

// A change the core was sent: its failure, or a failed rebuild check after it, stops the core.
QCoro::Task<> CoreController::applyOrStop(QCoro::Task<>& change) {
    std::exception_ptr failure;
    try {
        co_await std::move(change);
        co_await rebuildCheck();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        stopAfterFailure();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CoreController::rebuildCheck() {
    // A configuration that no longer builds means the core runs on rules that cannot stand.
    co_await m_services.configBuilder.buildRunConfig(std::nullopt);
}

QCoro::Task<std::vector<QString>> CoreController::selectorTagsInUse() {
    const settings::RoutingMode mode = m_services.settings.routingMode();
    if (!std::holds_alternative<QString>(mode)) co_return std::vector<QString>{QString::fromUtf8(kProxySelectorTag)};
    const QString name = std::get<QString>(mode);
    // Named, not written inside the co_await: g++ 12 destroys a capturing lambda's temporary twice there.
    const auto query = [name](db::Connection& connection) {
        ConfigRowReader reader(connection);
        const auto row = querySingleOrNull(reader.customRouteModes(name));
        return row ? usedSelectorTags(row->routerConfig) : std::vector<QString>{};
    };
    co_return co_await m_services.database.run(query);
}

QCoro::Task<> CoreController::applyGeoDomain(bool add, QString domainSetName, x::common::geo::Domain domain) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::GeoDomainRequest request;
    request.set_domainsetname(domainSetName.toStdString());
    *request.mutable_domain() = std::move(domain);
    QString failure;
    try {
        if (add) co_await client->addGeoDomain(std::move(request));
        else co_await client->removeGeoDomain(std::move(request));
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError((add ? QStringLiteral("addGeoDomain error: ") : QStringLiteral("removeGeoDomain error: ")) +
                     failure);
    m_services.messages.showFailure(add ? QStringLiteral("添加域名失败") : QStringLiteral("移除域名失败"),
                                    add ? QStringLiteral("Failed to add the domain") : QStringLiteral("Failed to remove the domain"),
                                    failure);
    stopAfterFailure();
}

// Selector changes reach the core only while it runs and only for selectors its routing uses.
QCoro::Task<Client> CoreController::clientForSelectorInUse(QString tag) {
    co_await waitWhileConnecting();
    if (status() != YxStatus::connected) co_return Client();
    const std::vector<QString> tags = co_await selectorTagsInUse();
    if (!contains(tags, tag) || status() != YxStatus::connected) co_return Client();
    co_return co_await getXClient();
}

QCoro::Task<> CoreController::addGeoDomain(QString domainSetName, x::common::geo::Domain domain) {
    co_await applyGeoDomain(true, std::move(domainSetName), std::move(domain));
}

QCoro::Task<> CoreController::removeGeoDomain(QString domainSetName, x::common::geo::Domain domain) {
    co_await applyGeoDomain(false, std::move(domainSetName), std::move(domain));
}

QCoro::Task<> CoreController::updateSelectorBalancer(QString tag, x::SelectorConfig::BalanceStrategy strategy) {
    engine::logDebug(QStringLiteral("selector balancing strategy change"));
    const Client client = co_await clientForSelectorInUse(tag);
    if (!client) co_return;
    x::clientgrpc::UpdateSelectorBalancerRequest request;
    request.set_tag(tag.toStdString());
    request.set_balancestrategy(strategy);
    QCoro::Task<> change = withoutReply(client->updateSelectorBalancer(std::move(request)));
    co_await applyOrStop(change);
}

QCoro::Task<> CoreController::updateSelectorFilter(x::SelectorConfig selector) {
    engine::logDebug(QStringLiteral("selector filter  change"));
    const QString tag = QString::fromStdString(selector.tag());
    const Client client = co_await clientForSelectorInUse(tag);
    if (!client) co_return;
    x::clientgrpc::UpdateSelectorFilterRequest request;
    request.set_tag(selector.tag());
    *request.mutable_filter() = selector.filter();
    QCoro::Task<> change = withoutReply(client->updateSelectorFilter(std::move(request)));
    co_await applyOrStop(change);
}

QCoro::Task<> CoreController::changeSelector(x::SelectorConfig selector) {
    engine::logDebug(QStringLiteral("selector change"));
    const QString tag = QString::fromStdString(selector.tag());
    const Client client = co_await clientForSelectorInUse(tag);
    if (!client) co_return;
    x::clientgrpc::ChangeSelectorRequest request;
    *request.add_selectorstoadd() = selector;
    std::exception_ptr failure;
    try {
        co_await client->changeSelector(std::move(request));
        // Strategies that pick by measurement keep the node in use; the others choose anew, and
        // the core reports the new one.
        const auto strategy = selector.strategy();
        if (tag == QString::fromUtf8(kProxySelectorTag) && strategy != x::SelectorConfig::MOST_THROUGHPUT &&
            strategy != x::SelectorConfig::LEAST_PING)
            m_handlerBeingUsed.push(x::clientgrpc::HandlerBeingUsed());
        co_await rebuildCheck();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        stopAfterFailure();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CoreController::removeSelector(QString tag) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::ChangeSelectorRequest request;
    request.set_selectortoremove(tag.toStdString());
    QCoro::Task<> change = withoutReply(client->changeSelector(std::move(request)));
    co_await applyOrStop(change);
}

QCoro::Task<> CoreController::switchFakeDns(bool enable) {
    std::exception_ptr failure;
    try {
        const Client client = co_await clientWhenConnected();
        if (!client) co_return;
        x::clientgrpc::SwitchFakeDnsRequest request;
        request.set_enable(enable);
        // Awaited: a switch the core refused must not look applied.
        co_await client->switchFakeDns(std::move(request));
        co_await rebuildCheck();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        stopAfterFailure();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CoreController::sendRoutingMode() {
    std::exception_ptr failure;
    try {
        const x::YxConfig config = co_await m_services.configBuilder.buildRunConfig(std::nullopt);
        const Client client = co_await getXClient();
        x::clientgrpc::ChangeRoutingModeRequest request;
        *request.mutable_routerconfig() = config.router();
        *request.mutable_geoconfig() = config.geo();
        // Awaited: a mode the core silently kept could send traffic direct that should be proxied.
        co_await client->changeRoutingMode(std::move(request));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        stopAfterFailure();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CoreController::changeRoutingMode(std::optional<RouteModeChoice> previous, RouteModeChoice next) {
    co_await waitWhileConnecting();
    if (status() != YxStatus::connected) co_return;
    if (previous && isBuiltIn(*previous) && isBuiltIn(next)) {
        co_await sendRoutingMode();
        co_return;
    }
    // A custom mode carries its own DNS rules and selectors, which only a new start applies.
    co_await stopCore();
    const YxStatus ended = co_await waitUntilDisconnected();
    if (ended != YxStatus::disconnected)
        throw engine::AppError(m_lastStopError.value_or(QString::fromLatin1(kNotStoppedError)));
    co_await startCore();
}

QCoro::Task<> CoreController::toggleLogAppId(bool enable) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::ToggleLogAppIdRequest request;
    request.set_enable(enable);
    co_await client->toggleLogAppId(std::move(request));
}

QCoro::Task<> CoreController::toggleUserLog(bool enable) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::ToggleUserLogRequest request;
    request.set_enable(enable);
    engine::detach(client->toggleUserLog(std::move(request)), QStringLiteral("toggleUserLog"));
}

QCoro::Task<core_api::ServerStream<x::userlogger::UserLogMessage>> CoreController::userLogStream() {
    const Client client = co_await getXClient();
    co_return client->userLogStream(x::clientgrpc::UserLogStreamRequest());
}

QCoro::Task<> CoreController::setSubscriptionInterval(int minutes) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::SetSubscriptionIntervalRequest request;
    request.set_interval(minutes);
    engine::detach(client->setSubscriptionInterval(std::move(request)), QStringLiteral("setSubscriptionInterval"));
}

QCoro::Task<> CoreController::setAutoSubscriptionUpdate(bool enable) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    x::clientgrpc::SetAutoSubscriptionUpdateRequest request;
    request.set_enable(enable);
    engine::detach(client->setAutoSubscriptionUpdate(std::move(request)), QStringLiteral("setAutoSubscriptionUpdate"));
}

QCoro::Task<> CoreController::setOutboundHandlerSpeed(QString tag, int speed) {
    if (status() != YxStatus::connected ||
        m_services.settings.proxySelectorMode() != settings::ProxySelectorMode::auto_)
        co_return;
    const Client client = co_await getXClient();
    x::clientgrpc::SetOutboundHandlerSpeedRequest request;
    request.set_tag(tag.toStdString());
    request.set_speed(speed);
    engine::detach(client->setOutboundHandlerSpeed(std::move(request)), QStringLiteral("setOutboundHandlerSpeed"));
}

QCoro::Task<> CoreController::notifyHandlerChange() {
    co_await sendHandlerChangeNotify();
}

QCoro::Task<> CoreController::sendHandlerChangeNotify() {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    co_await client->notifyHandlerChange(x::clientgrpc::HandlerChangeNotify());
}

QCoro::Task<> CoreController::applyProxyShare() {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    const x::YxConfig config = co_await m_services.configBuilder.buildRunConfig(std::nullopt);
    // Neither outcome stops the core: the share is an extra, the machine's own traffic is not
    // affected.
    if (m_services.settings.proxyShare()) {
        QString failure;
        try {
            const auto& handlers = config.inboundmanager().handlers();
            const auto shared = std::find_if(handlers.begin(), handlers.end(),
                                             [](const auto& inbound) { return inbound.tag() == kProxyShareTag; });
            if (shared == handlers.end()) throw engine::AppError(QStringLiteral("no proxyShare inbound was built"));
            x::clientgrpc::AddInboundRequest request;
            *request.mutable_handlerconfig() = *shared;
            co_await client->addInbound(std::move(request));
            engine::logDebug(QStringLiteral("proxyShare inbound added"));
            co_return;
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        engine::logDebug(QStringLiteral("add proxyShare inbound error: ") + failure);
        co_return;
    }
    QString failure;
    try {
        x::clientgrpc::RemoveInboundRequest request;
        request.set_tag(kProxyShareTag);
        co_await client->removeInbound(std::move(request));
        engine::logDebug(QStringLiteral("proxyShare inbound removed"));
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logDebug(QStringLiteral("remove proxyShare inbound error: ") + failure);
}

} // namespace core
