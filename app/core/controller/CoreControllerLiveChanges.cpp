// The live changes of CoreController: settings that reach the running core without a restart.
#include "CoreController.h"

#include "CoreTunnelWindows.h"
#include "MessageHost.h"
#include "RunConfigBuilder.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "ClientServiceClient.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "Detach.h"
#include "Log.h"
#include "RowQueries.h"
#include "SelectorSection.h"
#include "SettingsStore.h"

#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace core {

using Client = std::shared_ptr<core_api::ClientServiceClient>;

namespace {

// grpc::StatusCode::NOT_FOUND, as the client's errors carry it.
constexpr int kRpcNotFound = 5;

bool contains(const std::vector<QString>& tags, const QString& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The live changes care only whether the core took a change, not what it answered.
template <typename Reply>
QCoro::Task<> withoutReply(QCoro::Task<Reply> call) {
    co_await std::move(call);
}

// A selector the running mode never used is not in the core: nothing to remove.
template <typename Reply>
QCoro::Task<> removeUnlessAbsent(QCoro::Task<Reply> call) {
    try {
        co_await std::move(call);
    } catch (const engine::AppError& e) {
        if (e.code() != kRpcNotFound) throw;
    }
}

// A range of every node, as a build gives it: the lists the editor keeps for a later partial
// range mean nothing to the core then.
x::SelectorConfig::Filter coreFilter(const x::SelectorConfig::Filter& filter) {
    if (!filter.all()) return filter;
    x::SelectorConfig::Filter all;
    all.set_all(true);
    return all;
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

void CoreController::holdGeo(const x::GeoConfig& geo) {
    m_liveDomainSets.clear();
    for (const auto& set : geo.atomicdomainsets()) m_liveDomainSets.insert(QString::fromStdString(set.name()));
}

QCoro::Task<> CoreController::applyGeoDomain(bool add, QString domainSetName, x::common::geo::Domain domain) {
    const Client client = co_await clientWhenConnected();
    if (!client) co_return;
    // A set the running mode does not use is not in the core, which would refuse the entry; the
    // build of a mode that uses it reads the stored row.
    if (!m_liveDomainSets.contains(domainSetName)) co_return;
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
    // The core's sets are not what this controller took them for: it gets the whole geo state
    // of the store again, and only a failure of that ends the connection, saying so.
    if (status() == YxStatus::connected) co_await updateGeo();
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
    *request.mutable_filter() = coreFilter(selector.filter());
    QCoro::Task<> change = withoutReply(client->updateSelectorFilter(std::move(request)));
    co_await applyOrStop(change);
}

QCoro::Task<> CoreController::changeSelector(x::SelectorConfig selector) {
    engine::logDebug(QStringLiteral("selector change"));
    const QString tag = QString::fromStdString(selector.tag());
    const Client client = co_await clientForSelectorInUse(tag);
    if (!client) co_return;
    x::clientgrpc::ChangeSelectorRequest request;
    x::SelectorConfig& added = *request.add_selectorstoadd() = selector;
    *added.mutable_filter() = coreFilter(selector.filter());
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
    QCoro::Task<> change = removeUnlessAbsent(client->changeSelector(std::move(request)));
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
        for (auto& server : *m_liveDns.mutable_dnsservers())
            if (server.has_fakednsserver()) server.mutable_fakednsserver()->set_enabled(enable);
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
        holdGeo(config.geo());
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
    tellRestarted();
}

QCoro::Task<> CoreController::applyDnsServers() {
    if (status() != YxStatus::connected || isBusy()) co_return;
    QString failure;
    try {
        const x::YxConfig config = co_await m_services.configBuilder.buildRunConfig(std::nullopt);
        if (google::protobuf::util::MessageDifferencer::Equals(config.dns(), m_liveDns) ||
            status() != YxStatus::connected)
            co_return;
        engine::logDebug(QStringLiteral("dns servers changed, restart"));
        co_await restartCore();
        co_return;
    } catch (const MissingRouteModeException&) {
        co_return;  // the deletion of the active mode restarts the core itself
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("applyDnsServers error: ") + failure);
    m_services.messages.showFailure(QStringLiteral("DNS服务器更改未能生效"), QStringLiteral("The DNS server change did not take effect"),
                                    failure);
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
    // affected. A shared inbound is replaced, never added beside itself: the core keeps one per
    // tag, so a new address or port moves the listener only after the old one is gone.
    const bool share = m_services.settings.proxyShare();
    QString failure;
    try {
        x::clientgrpc::RemoveInboundRequest request;
        request.set_tag(kProxyShareTag);
        co_await client->removeInbound(std::move(request));
        engine::logDebug(QStringLiteral("proxyShare inbound removed"));
    } catch (const engine::AppError& e) {
        // None to remove is what a share switched on, or off twice, finds.
        if (e.code() != kRpcNotFound) failure = e.text();
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (!failure.isEmpty()) {
        engine::logError(QStringLiteral("remove proxyShare inbound error: ") + failure);
        m_services.messages.showFailure(QStringLiteral("代理共享未能关闭"), QStringLiteral("Proxy share could not be stopped"),
                                        failure);
        co_return;
    }
    if (!share) co_return;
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
    engine::logError(QStringLiteral("add proxyShare inbound error: ") + failure);
    m_services.messages.showFailure(QStringLiteral("代理共享未能开启"), QStringLiteral("Proxy share could not be started"),
                                    failure);
}

} // namespace core
