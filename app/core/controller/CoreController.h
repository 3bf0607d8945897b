#pragma once

#include "CoreControllerServices.h"
#include "RouteModeChoice.h"
#include "YxStatus.h"

#include "ServerStream.h"
#include "Stream.h"
#include "Subscription.h"

#include "x/clientgrpc/clientgrpc.pb.h"
#include "x/router.pb.h"
#include "x/tls/tls.pb.h"
#include "x/userlogger/userlogger.pb.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace grpc {
class Channel;
}

namespace core_api {
class CallTracker;
class ClientServiceClient;
}

namespace engine {
class AppError;
template <typename T>
class SharedPromise;
} // namespace engine

namespace core {

class NodeReloader;

// The one owner of the running core's lifecycle: starts it (certificate, configuration, tunnel,
// then the DNS block or the system proxy), stops it with a clean-up that always runs, restarts
// it, keeps the one client of its control service, follows its notification stream and pushes
// set-table changes to it, and carries every live change. UI thread only.
class CoreController {
public:
    explicit CoreController(CoreControllerServices services);
    ~CoreController();
    CoreController(const CoreController&) = delete;
    CoreController& operator=(const CoreController&) = delete;

    // Fails with "Yx is not stopped" unless the tunnel is disconnected and no start runs.
    QCoro::Task<> startCore();
    // Waits while a start is connecting; a second call while one runs returns at once.
    QCoro::Task<> stopCore();
    // Only a connected core is stopped and started again.
    QCoro::Task<> restartCore();
    // Waits while a start runs, all its attempts, and while the tunnel is connecting.
    QCoro::Task<> waitWhileConnecting();
    // Ends on disconnected, or on unknown (a stop that failed); answers the status it ended on.
    QCoro::Task<YxStatus> waitUntilDisconnected();
    // The client of the running core's control service, made on first need after each start.
    QCoro::Task<std::shared_ptr<core_api::ClientServiceClient>> getXClient();
    // The end of the run, in this order: cancelCalls() cancels every call and stream to the core's
    // control service, and every one made later; once hasOpenCalls() is false gRPC has let go of
    // all of them, and closeChannels() drops the channels on this thread. No client is made after.
    void cancelCalls();
    bool hasOpenCalls() const;
    void closeChannels();

    YxStatus status() const;
    // Whether a start, stop or restart is under way; it may show disconnected between its steps.
    bool isBusy() const { return m_starting || m_stopping || m_restarting > 0; }
    // The tunnel's status stream: the current status first, then every change.
    const engine::ReplayStream<CoreStatusEvent>& statusStream() const;
    // A new listener first gets the latest message, if any.
    const engine::ReplayStream<x::clientgrpc::HandlerBeingUsed>& handlerBeingUsedStream() const;

    // The node list while it is open, or null; it reloads nodes the core changed.
    void setNodeListController(NodeReloader* nodeList) { *m_nodeList = nodeList; }
    // Set by the desktop program's shutdown notice; never cleared.
    void setShuttingDown() { m_shuttingDown = true; }
    bool isShuttingDown() const { return m_shuttingDown; }
    // Whether this controller set the system proxy; whoever removes it clears the flag.
    bool systemProxySet() const { return m_systemProxySet; }
    void clearSystemProxySet() { m_systemProxySet = false; }

    // Live changes. Each waits while a start is connecting and then acts only on a connected
    // core; while it is not running they send nothing and succeed.
    QCoro::Task<> addGeoDomain(QString domainSetName, x::common::geo::Domain domain);
    QCoro::Task<> removeGeoDomain(QString domainSetName, x::common::geo::Domain domain);
    QCoro::Task<> updateSelectorBalancer(QString tag, x::SelectorConfig::BalanceStrategy strategy);
    QCoro::Task<> updateSelectorFilter(x::SelectorConfig selector);
    QCoro::Task<> changeSelector(x::SelectorConfig selector);
    QCoro::Task<> removeSelector(QString tag);
    QCoro::Task<> switchFakeDns(bool enable);
    // previous is none when the active custom mode could not be loaded.
    QCoro::Task<> changeRoutingMode(std::optional<RouteModeChoice> previous, RouteModeChoice next);
    QCoro::Task<> toggleLogAppId(bool enable);
    // Sent without waiting for the reply.
    QCoro::Task<> toggleUserLog(bool enable);
    // Asks for the client whatever the status.
    QCoro::Task<core_api::ServerStream<x::userlogger::UserLogMessage>> userLogStream();
    QCoro::Task<> setSubscriptionInterval(int minutes);
    QCoro::Task<> setAutoSubscriptionUpdate(bool enable);
    // Sent only in automatic proxy-selector mode.
    QCoro::Task<> setOutboundHandlerSpeed(QString tag, int speed);
    QCoro::Task<> notifyHandlerChange();
    QCoro::Task<> sendHandlerChangeNotify();
    // Adds or removes the "proxyShare" inbound as the proxyShare setting says; never stops.
    QCoro::Task<> applyProxyShare();
    // After a delete: the stored references to rows that are gone go too (rules, DNS rules, the
    // selectors' chains and ranges, the manual chain), and a running core that used them gets the
    // change: its selectors, or a restart when the active mode lost a rule.
    QCoro::Task<> sweepReferences();
    // The selector tags the active route mode uses.
    QCoro::Task<std::vector<QString>> selectorTagsInUse();

private:
    struct Communicate;

    void onTunnelStatus(YxStatus status);
    void onCoreExit(const QString& text);
    QCoro::Task<> cleanUpAfterCoreExit();
    QCoro::Task<> removeSystemProxyAndDnsBlock();
    void dropClient();
    QCoro::Task<> listenCommunicate();
    void cancelCommunicate();
    void onCommunicateMessage(const x::clientgrpc::CommunicateMessage& message);
    void watchDatabaseSets();
    void cancelDatabaseWatchers();
    QCoro::Task<> updateGeo();
    QCoro::Task<> sendGeoUpdates();
    QCoro::Task<YxStatus> waitForStatus(bool (*reached)(YxStatus));
    // The client when the core is connected after any start in progress; none otherwise.
    QCoro::Task<std::shared_ptr<core_api::ClientServiceClient>> clientWhenConnected();
    QCoro::Task<> rebuildCheck();
    QCoro::Task<> applyOrStop(QCoro::Task<>& change);
    QCoro::Task<std::shared_ptr<core_api::ClientServiceClient>> clientForSelectorInUse(QString tag);
    QCoro::Task<> sendRoutingMode();
    // Starts a stop of the core, for the live changes whose failure leaves it in doubt.
    void stopAfterFailure();
    QCoro::Task<> applyGeoDomain(bool add, QString domainSetName, x::common::geo::Domain domain);
    // Notes the small domain sets of a geo section the running core was given.
    void holdGeo(const x::GeoConfig& geo);
    // The core takes no DNS section live: a stored change that alters the running one restarts it.
    QCoro::Task<> applyDnsServers();
    void tellRestarted();

    CoreControllerServices m_services;
    // Shared with rechecks still running, which may end after this controller.
    std::shared_ptr<NodeReloader*> m_nodeList = std::make_shared<NodeReloader*>(nullptr);
    bool m_shuttingDown = false;
    bool m_systemProxySet = false;
    bool m_starting = false;
    // Ends with the start that runs, after its last attempt: between two attempts the tunnel
    // shows disconnected for a moment.
    std::shared_ptr<engine::SharedPromise<void>> m_startEnded;
    bool m_stopping = false;
    int m_restarting = 0;
    std::optional<x::tls::Certificate> m_certificate;
    std::optional<quint16> m_apiPort;
    std::shared_ptr<grpc::Channel> m_channel;
    std::shared_ptr<core_api::ClientServiceClient> m_client;
    std::vector<std::shared_ptr<grpc::Channel>> m_retiredChannels;
    // Every call on those channels.
    std::shared_ptr<core_api::CallTracker> m_calls;
    // The error of the last failed stop, for restarts that waited on someone else's stop.
    std::optional<QString> m_lastStopError;
    // The clean-up after the core ended by itself; a new start waits for it.
    std::shared_ptr<engine::SharedPromise<void>> m_exitCleanup;
    std::shared_ptr<Communicate> m_communicate;
    bool m_communicateOpening = false;
    std::vector<engine::Subscription> m_setWatchers;
    // One UpdateGeo at a time; a change seen while one runs makes one more afterwards.
    bool m_geoUpdateRunning = false;
    std::uint64_t m_geoChanges = 0;
    // The geo section the running core was started with, until the watch's first update has
    // compared the rows against it.
    std::optional<x::GeoConfig> m_startedGeo;
    // The small domain sets the running core holds: single entries go only to these.
    QSet<QString> m_liveDomainSets;
    // The DNS section the running core was started with.
    x::DnsConfig m_liveDns;
    engine::ReplayStream<x::clientgrpc::HandlerBeingUsed> m_handlerBeingUsed;
    engine::Subscription m_statusSubscription;
    engine::Subscription m_subscriptionUpdates;
};

// The system proxy's bypass list.
inline constexpr const char* kSystemProxyBypass =
    "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;"
    "172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*";
inline constexpr const char* kCoreStdErrFileName = "latest.txt";
inline constexpr const char* kCertificateNotFound = "certificate not found";
inline constexpr const char* kProxySelectorTag = "代理";
inline constexpr const char* kProxyShareTag = "proxyShare";
// Builds and starts tried when the core finds one of the probed ports taken.
inline constexpr int kStartAttempts = 3;

} // namespace core
