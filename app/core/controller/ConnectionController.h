#pragma once

#include "ConnectionControllerState.h"
#include "ConnectionEvents.h"

#include "Stream.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class AppDatabase;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace core {

class CoreController;
class MessageHost;

// The state holder behind the home page: stores each choice, publishes the new state at once,
// and has the core controller apply it to the running core. Follows the tunnel status. Events
// are handled as they come, each without waiting for earlier ones. UI thread only.
class ConnectionController {
public:
    // runningAsAdministrator: the start-up's elevation check.
    ConnectionController(settings::SettingsStore& settings, CoreController& coreController, db::AppDatabase& database,
                         MessageHost& messages, bool runningAsAdministrator);
    ~ConnectionController();
    ConnectionController(const ConnectionController&) = delete;
    ConnectionController& operator=(const ConnectionController&) = delete;

    void add(ConnectionEvent event);

    const ConnectionControllerState& state() const { return m_state; }
    // A new listener gets the current state first; equal states are not sent again.
    const engine::ReplayStream<ConnectionControllerState>& states() const { return m_states; }

    // Why a connect cannot start (TUN without root or CAP_NET_ADMIN) and what to do, in the
    // current language.
    std::optional<QString> tunRequiresAdminMessage() const;

private:
    QString tunRightAdvice() const;
    static QString tunRightCommand();
    void publish(const std::function<void(ConnectionControllerState&)>& change);

    QCoro::Task<> onStarted();
    QCoro::Task<> onConnect();
    QCoro::Task<> onDisconnect();
    QCoro::Task<> onRoutingModeChanged(RouteModeChoice mode);
    QCoro::Task<> onInboundModeChanged(settings::InboundMode mode);
    QCoro::Task<> onFakeDnsChanged(bool enabled);
    QCoro::Task<> onProxySelectorModeChanged(settings::ProxySelectorMode mode);
    QCoro::Task<> onManualSelectionModeChanged(settings::ProxySelectorManualNodeSelectionMode mode);
    QCoro::Task<> onBalanceStrategyChanged(x::SelectorConfig::BalanceStrategy strategy);
    QCoro::Task<> onLandHandlersChanged(QList<qint64> landHandlers);
    QCoro::Task<> onProxySelectorConfigChanged(ProxySelectorConfigChanged event);
    // The selector changes fail on the core by stopping it; the user is told, nothing escapes.
    QCoro::Task<> changeSelector(x::SelectorConfig selector);
    QCoro::Task<> updateProxySelectorBalancer(x::SelectorConfig::BalanceStrategy strategy);
    QCoro::Task<> updateSelectorFilter(x::SelectorConfig selector);
    void selectorChangeFailed(const QString& operation, const QString& error);
    bool isActiveCustomMode(const CustomRouteMode& row) const;
    // A change the settings file did not take was undone: the state shows the stored values.
    void followStoredSettings();
    // A failed start's reason explained, and shown under the lead; advice with a command stays.
    void showStartFailure(const QString& zhLead, const QString& enLead, const QString& failure);

    settings::SettingsStore& m_settings;
    CoreController& m_core;
    db::AppDatabase& m_database;
    MessageHost& m_messages;
    bool m_runningAsAdministrator;
    ConnectionControllerState m_state;
    engine::ReplayStream<ConnectionControllerState> m_states;
    engine::Subscription m_statusSubscription;
    engine::Subscription m_undoneSettings;
};

} // namespace core
