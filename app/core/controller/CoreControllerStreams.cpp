// The parts of CoreController that follow the running core: its notification stream and the
// set tables whose changes it gets as geo updates.
#include "CoreController.h"

#include "CoreEventSinks.h"
#include "CoreConfigException.h"
#include "MessageHost.h"
#include "RunConfigBuilder.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "ClientServiceClient.h"
#include "Detach.h"
#include "Log.h"

#include <QScopeGuard>

#include <google/protobuf/util/message_differencer.h>

#include <array>
#include <utility>

namespace core {

struct CoreController::Communicate {
    core_api::ServerStream<x::clientgrpc::CommunicateMessage> stream;
    engine::Subscription subscription;
};

QCoro::Task<> CoreController::listenCommunicate() {
    if (m_communicate || m_communicateOpening || status() != YxStatus::connected) co_return;
    m_communicateOpening = true;
    auto clearOpening = qScopeGuard([this] { m_communicateOpening = false; });
    auto client = co_await getXClient();
    if (m_communicate || status() != YxStatus::connected) co_return;

    auto stream = client->communicate(x::clientgrpc::CommunicateRequest());
    auto subscription = stream.messages().subscribe(
        [this](const x::clientgrpc::CommunicateMessage& message) { onCommunicateMessage(message); },
        [this](const engine::AppError& error) {
            engine::logError(QStringLiteral("communicate stream on error: ") + error.text());
            cancelCommunicate();
        },
        [this] { cancelCommunicate(); });
    m_communicate = std::make_shared<Communicate>(Communicate{std::move(stream), std::move(subscription)});
}

void CoreController::cancelCommunicate() {
    // The stream may be ending inside its own handler: let that call return first.
    if (auto ending = std::move(m_communicate)) {
        ending->subscription.reset();
        ending->stream.cancel();
        engine::postToUi([ending] {});
    }
}

namespace {

// The node list is asked for the node only after the recheck, so it may have closed meanwhile.
QCoro::Task<> recheckAfterHandlerError(HandlerErrors& errors, x::clientgrpc::HandlerError error,
                                       std::shared_ptr<NodeReloader*> nodeList) {
    const auto changed = co_await errors.onHandlerError(std::move(error));
    if (changed && *nodeList) (*nodeList)->reloadNode(*changed);
}

bool sameGeo(const x::GeoConfig& a, const x::GeoConfig& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

} // namespace

void CoreController::onCommunicateMessage(const x::clientgrpc::CommunicateMessage& message) {
    if (message.has_handlererror())
        engine::detach(recheckAfterHandlerError(m_services.handlerErrors, message.handlererror(), m_nodeList),
                       QStringLiteral("onHandlerError"));
    if (message.has_handlerbeingused()) {
        const auto& used = message.handlerbeingused();
        engine::logInfo(QStringLiteral("handler being used, ") + QString::fromStdString(used.tag4()) +
                        QStringLiteral(", ") + QString::fromStdString(used.tag6()));
        m_handlerBeingUsed.push(used);
    }
    if (message.has_handlerupdated()) {
        const auto id = message.handlerupdated().id();
        engine::logDebug(QStringLiteral("handler updated, ") + QString::number(id));
        if (*m_nodeList) (*m_nodeList)->reloadNode(id);
    }
    if (message.has_subscriptionupdate()) {
        engine::logDebug(QStringLiteral("subscription update"));
        m_services.subscriptions.notifySubscriptionsChanged();
    }
}

void CoreController::watchDatabaseSets() {
    if (!m_setWatchers.empty() || status() != YxStatus::connected) return;
    struct Watched {
        const char* table;
        const char* logText;
    };
    static constexpr std::array<Watched, 6> kWatched{{
        {"atomic_domain_sets", "atomic domain set update"},
        {"great_domain_sets", "geo domain set update"},
        {"atomic_ip_sets", "atomic ip set update"},
        {"great_ip_sets", "great ip set update"},
        {"cidrs", "cidr update"},
        {"apps", "app id update"},
    }};
    for (const auto& watched : kWatched) {
        // Only the notice matters; the rows themselves are read by the next build.
        auto query = m_services.database.watch<int>({QString::fromLatin1(watched.table)},
                                                    [](db::Connection&) { return 0; });
        auto isFirst = std::make_shared<bool>(true);
        m_setWatchers.push_back(query.subscribe(
            [this, isFirst, logText = QString::fromUtf8(watched.logText)](const int&) {
                if (std::exchange(*isFirst, false)) return;  // covered by the catch-up below
                engine::logDebug(logText);
                engine::detach(updateGeo(), QStringLiteral("updateGeo"));
            },
            [table = QString::fromLatin1(watched.table)](const engine::AppError& error) {
                engine::logError(QStringLiteral("watch ") + table + QStringLiteral(": ") + error.text());
            }));
    }
    auto dnsQuery = m_services.database.watch<int>({QStringLiteral("dns_servers")}, [](db::Connection&) { return 0; });
    auto dnsFirst = std::make_shared<bool>(true);
    m_setWatchers.push_back(dnsQuery.subscribe(
        [this, dnsFirst](const int&) {
            if (std::exchange(*dnsFirst, false)) return;
            engine::detach(applyDnsServers(), QStringLiteral("applyDnsServers"));
        },
        [](const engine::AppError& error) { engine::logError(QStringLiteral("watch dns_servers: ") + error.text()); }));
    // A change written after the start's configuration was built but before the watch began
    // would otherwise never reach the core. Queued behind the watches' first reads, this build
    // sees every row they saw; it is sent only when it differs from what the core started with.
    engine::detach(updateGeo(), QStringLiteral("updateGeo"));
}

void CoreController::cancelDatabaseWatchers() { m_setWatchers.clear(); }

QCoro::Task<> CoreController::updateGeo() {
    ++m_geoChanges;
    if (m_geoUpdateRunning) co_return;  // the running update sends once more after this one
    m_geoUpdateRunning = true;
    auto clearRunning = qScopeGuard([this] { m_geoUpdateRunning = false; });
    co_await sendGeoUpdates();
}

QCoro::Task<> CoreController::sendGeoUpdates() {
    // One request at a time, each built after the latest change it covers, so an older snapshot
    // never reaches the core after a newer one.
    std::uint64_t sent = 0;
    while (sent != m_geoChanges && status() == YxStatus::connected) {
        const std::uint64_t covering = m_geoChanges;
        QString failure;
        try {
            x::YxConfig config = co_await m_services.configBuilder.buildRunConfig(std::nullopt);
            if (const auto started = std::exchange(m_startedGeo, std::nullopt);
                started && sameGeo(*started, config.geo())) {
                sent = covering;
                continue;
            }
            auto client = co_await getXClient();
            holdGeo(config.geo());
            x::clientgrpc::UpdateGeoRequest request;
            // Moved, not copied: with large sets the geo section runs to megabytes.
            request.mutable_geo()->Swap(config.mutable_geo());
            co_await client->updateGeo(std::move(request));
            sent = covering;
            continue;
        } catch (const MissingRouteModeException& e) {
            // The active custom mode was deleted under this build; its deletion restarts the
            // core with the rows as they are then.
            engine::logInfo(QStringLiteral("updateGeo skipped: ") + e.message());
            co_return;
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        engine::logError(QStringLiteral("updateGeo error: ") + failure);
        m_services.messages.showFailure(QStringLiteral("更新路由规则失败，已断开连接"),
                                        QStringLiteral("Failed to update the routing rules; disconnected"), failure);
        stopAfterFailure();
        co_return;
    }
}

} // namespace core
