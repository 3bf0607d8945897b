#include "ConnectionController.h"

#include "CoreController.h"
#include "FailureText.h"
#include "MessageHost.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "Detach.h"
#include "Log.h"
#include "SelectorSection.h"
#include "SettingsStore.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

namespace core {

namespace {

constexpr std::chrono::milliseconds kStopErrorDuration{4000};

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

bool hasAnyNode(db::Connection& connection) {
    db::Statement statement = connection.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM outbound_handlers)"));
    return statement.step() && statement.columnInt(0) != 0;
}

settings::RoutingMode storedModeOf(const RouteModeChoice& mode) {
    if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&mode)) return *builtIn;
    return std::get<CustomRouteMode>(mode).name;
}

} // namespace

ConnectionController::ConnectionController(settings::SettingsStore& settings, CoreController& coreController,
                                           db::AppDatabase& database, MessageHost& messages,
                                           bool runningAsAdministrator)
    : m_settings(settings),
      m_core(coreController),
      m_database(database),
      m_messages(messages),
      m_runningAsAdministrator(runningAsAdministrator) {
    const settings::RoutingMode mode = m_settings.routingMode();
    if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&mode)) {
        m_state.routeMode = *builtIn;
        m_state.usesProxySelector = true;
    }
    m_state.proxySelectorMode = m_settings.proxySelectorMode();
    m_state.manualSelection = ManualSelectionState{m_settings.proxySelectorManualMode(),
                                                   m_settings.proxySelectorManualMultipleBalanceStrategy(),
                                                   m_settings.landHandlerIds()};
    m_state.inboundMode = m_settings.inboundMode();
    m_state.fakeDns = m_settings.fakeDns();
    m_states.push(m_state);
    m_undoneSettings = m_settings.undone().subscribe([this](const QStringList&) { followStoredSettings(); });
}

void ConnectionController::followStoredSettings() {
    const settings::RoutingMode mode = m_settings.routingMode();
    publish([&](ConnectionControllerState& s) {
        // A built-in mode goes back here; a custom one needs its row from the database and
        // shows again from the next start.
        if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&mode)) {
            s.routeMode = *builtIn;
            s.usesProxySelector = true;
        }
        s.proxySelectorMode = m_settings.proxySelectorMode();
        s.manualSelection = ManualSelectionState{m_settings.proxySelectorManualMode(),
                                                 m_settings.proxySelectorManualMultipleBalanceStrategy(),
                                                 m_settings.landHandlerIds()};
        s.inboundMode = m_settings.inboundMode();
        s.fakeDns = m_settings.fakeDns();
    });
}

ConnectionController::~ConnectionController() = default;

void ConnectionController::publish(const std::function<void(ConnectionControllerState&)>& change) {
    ConnectionControllerState next = m_state;
    change(next);
    if (next == m_state) return;
    m_state = std::move(next);
    m_states.push(m_state);
}

void ConnectionController::add(ConnectionEvent event) {
    std::visit(
        Overloaded{
            [this](ConnectionControllerStarted) { engine::detach(onStarted(), QStringLiteral("ConnectionControllerStarted")); },
            [this](ConnectRequested) { engine::detach(onConnect(), QStringLiteral("ConnectRequested")); },
            [this](DisconnectRequested) { engine::detach(onDisconnect(), QStringLiteral("DisconnectRequested")); },
            [this](RoutingModeChanged& e) {
                engine::detach(onRoutingModeChanged(std::move(e.mode)), QStringLiteral("RoutingModeChanged"));
            },
            [this](CustomRouteModeUpdated& e) {
                if (isActiveCustomMode(e.routeMode))
                    engine::detach(onRoutingModeChanged(std::move(e.routeMode)), QStringLiteral("CustomRouteModeUpdated"));
            },
            [this](CustomRouteModeDeleted& e) {
                if (isActiveCustomMode(e.routeMode))
                    engine::detach(onRoutingModeChanged(settings::DefaultRouteMode::black),
                                   QStringLiteral("CustomRouteModeDeleted"));
            },
            [this](InboundModeChanged e) {
                engine::detach(onInboundModeChanged(e.inboundMode), QStringLiteral("InboundModeChanged"));
            },
            [this](ProxySelectorModeChanged e) {
                engine::detach(onProxySelectorModeChanged(e.mode), QStringLiteral("ProxySelectorModeChanged"));
            },
            [this](ManualSelectionModeChanged e) {
                engine::detach(onManualSelectionModeChanged(e.mode), QStringLiteral("ManualSelectionModeChanged"));
            },
            [this](BalanceStrategyChanged e) {
                engine::detach(onBalanceStrategyChanged(e.strategy), QStringLiteral("BalanceStrategyChanged"));
            },
            [this](LandHandlersChanged& e) {
                engine::detach(onLandHandlersChanged(std::move(e.landHandlers)), QStringLiteral("LandHandlersChanged"));
            },
            [this](ProxySelectorConfigChanged& e) {
                engine::detach(onProxySelectorConfigChanged(std::move(e)), QStringLiteral("ProxySelectorConfigChanged"));
            },
            [this](FakeDnsChanged e) { engine::detach(onFakeDnsChanged(e.enabled), QStringLiteral("FakeDnsChanged")); },
        },
        event);
}

bool ConnectionController::isActiveCustomMode(const CustomRouteMode& row) const {
    if (!m_state.routeMode) return false;
    const auto* active = std::get_if<CustomRouteMode>(&*m_state.routeMode);
    return active && active->id == row.id;
}

std::optional<QString> ConnectionController::tunRequiresAdminMessage() const {
    if (m_runningAsAdministrator || m_state.inboundMode != settings::InboundMode::tun) return std::nullopt;
    return tunRightAdvice();
}

// The one grant the README gives.
QString ConnectionController::tunRightCommand() {
    return QStringLiteral("sudo setcap cap_net_admin+ep ") + QCoreApplication::applicationFilePath();
}

// What to do without the network-admin right: that grant, or the proxy.
QString ConnectionController::tunRightAdvice() const {
    const auto texts = m_messages.localizations().value_or(settings::AppLocalizations(settings::Language::en));
    const QString program = QCoreApplication::applicationFilePath();
    return texts.text(QStringLiteral("TUN 模式需要网络管理权限（root 或 CAP_NET_ADMIN）。请授予一次："
                                     "sudo setcap cap_net_admin+ep %1，然后重新启动 Ombrix；或将入站模式切换为系统代理。")
                          .arg(program),
                      QStringLiteral("TUN mode needs the network-admin right (root or CAP_NET_ADMIN). Grant it once "
                                     "with: sudo setcap cap_net_admin+ep %1 and restart Ombrix, or switch the "
                                     "inbound mode to System Proxy.")
                          .arg(program));
}

QCoro::Task<> ConnectionController::onStarted() {
    if (!m_state.routeMode) {
        const settings::RoutingMode mode = m_settings.routingMode();
        const QString name = std::holds_alternative<QString>(mode) ? std::get<QString>(mode) : QString();
        QString failure;
        try {
            // Named, not written inside the co_await: g++ 12 destroys a capturing lambda's
            // temporary twice there.
            const auto query = [name](db::Connection& connection) { return customRouteModeNamed(connection, name); };
            auto row = co_await m_database.run(query);
            if (row) {
                const bool usesSelector = usesProxySelector(row->routerConfig);
                publish([&](ConnectionControllerState& s) {
                    s.routeMode = std::move(*row);
                    s.usesProxySelector = usesSelector;
                });
            }
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        if (!failure.isNull()) {
            engine::logError(QStringLiteral("cannot get custom route mode: ") + failure);
            engine::reportError(QStringLiteral("cannot get custom route mode"), failure);
        }
    }

    QString failure;
    try {
        auto selector = co_await m_database.run([](db::Connection& connection) {
            ConfigRowReader reader(connection);
            return loadSelectorConfig(reader, QString::fromUtf8(kProxySelectorTag));
        });
        publish([&](ConnectionControllerState& s) { s.proxySelectorConfig = std::move(selector); });
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (!failure.isNull()) {
        engine::logError(QStringLiteral("cannot get proxy selector config: ") + failure);
        engine::reportError(QStringLiteral("cannot get proxy selector config"), failure);
    }

    m_statusSubscription = m_core.statusStream().subscribe(
        [this](const CoreStatusEvent& event) {
            publish([&](ConnectionControllerState& s) { s.status = xStatusOf(event.status); });
        },
        [this](const engine::AppError& error) {
            engine::logError(QStringLiteral("yx state stream error: ") + error.text());
            engine::reportError(QStringLiteral("yx state stream error"), error.text());
            publish([](ConnectionControllerState& s) { s.status = XStatus::unknown; });
        });
}

QCoro::Task<> ConnectionController::onConnect() {
    if (const auto refusal = tunRequiresAdminMessage()) {
        m_messages.showLocalizedCommand(QStringLiteral("启动失败：") + *refusal,
                                        QStringLiteral("Failed to start: ") + *refusal, tunRightCommand());
        co_return;
    }
    QString failure;
    try {
        // Without a node every rule that names the proxy goes direct: the start goes on, and the
        // user knows why nothing is proxied.
        // Named first: g++ 12 loses the value of a co_await written inside the condition.
        const bool hasNodes = co_await m_database.run(&hasAnyNode);
        if (!hasNodes)
            m_messages.showLocalized(QStringLiteral("没有节点，流量将直连"),
                                     QStringLiteral("There is no node, so traffic will go direct"));
        co_await m_core.startCore();
        co_return;
    } catch (const CoreConfigException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    // Every failure the user is shown is in the log too, the settings' own ones included.
    engine::logError(QStringLiteral("start error: ") + failure);
    showStartFailure(QStringLiteral("启动失败"), QStringLiteral("Failed to start"), failure);
}

void ConnectionController::showStartFailure(const QString& zhLead, const QString& enLead, const QString& failure) {
    const auto texts = m_messages.localizations();
    if (!texts) return;
    settings::FailureText explained = settings::explainFailure(*texts, failure);
    // The adapter or the guard refused by the system: the same want of the right as above, with
    // the one grant that mends it, which the message lets the user copy. A guard without a cgroup
    // of its own has its own advice.
    const bool wantsTheRight =
        m_state.inboundMode == settings::InboundMode::tun && !failure.contains(QLatin1String("nft cgroup")) &&
        (failure.contains(QLatin1String("Operation not permitted")) || failure.contains(QLatin1String("Permission denied")));
    if (wantsTheRight) {
        explained.message = tunRightAdvice();
        explained.command = tunRightCommand();
    }
    const QString text = settings::failureMessage(*texts, texts->text(zhLead, enLead), explained);
    // Advice with a command stays until dismissed, with the command to copy.
    if (!explained.command.isEmpty()) m_messages.showCommand(text, explained.command);
    else m_messages.showSnackBar(text);
}

QCoro::Task<> ConnectionController::onDisconnect() {
    QString failure;
    try {
        co_await m_core.stopCore();
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    m_messages.showFailure(QStringLiteral("断开连接失败"), QStringLiteral("Failed to disconnect"), failure, kStopErrorDuration);
}

QCoro::Task<> ConnectionController::onRoutingModeChanged(RouteModeChoice mode) {
    const std::optional<RouteModeChoice> previous = m_state.routeMode;
    const bool usesSelector =
        isBuiltIn(mode) ? true : usesProxySelector(std::get<CustomRouteMode>(mode).routerConfig);
    publish([&](ConnectionControllerState& s) {
        s.routeMode = mode;
        s.usesProxySelector = usesSelector;
    });
    m_settings.setRoutingMode(storedModeOf(mode));
    QString failure;
    try {
        co_await m_core.changeRoutingMode(previous, std::move(mode));
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("routingModeChange error: ") + failure);
    m_messages.showLocalized(QStringLiteral("设置路由模式失败"), QStringLiteral("Failed to change routing mode"));
}

QCoro::Task<> ConnectionController::onInboundModeChanged(settings::InboundMode mode) {
    const settings::InboundMode previous = m_state.inboundMode;
    publish([&](ConnectionControllerState& s) { s.inboundMode = mode; });
    m_settings.setInboundMode(mode);
    QString failure;
    try {
        co_await m_core.restartCore();
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("changeInboundMode error: ") + failure);
    // Explained while the failed mode is the state's: the want of the right is a TUN failure.
    const auto explain = [this, failure](bool connected) {
        if (connected)
            showStartFailure(QStringLiteral("入站模式切换失败，已恢复原入站模式并保持连接"),
                             QStringLiteral("Failed to change inbound; the previous inbound mode is back and the "
                                            "connection is up"),
                             failure);
        else
            showStartFailure(QStringLiteral("入站模式切换失败，已恢复原入站模式，连接已断开"),
                             QStringLiteral("Failed to change inbound; the previous inbound mode is back and the "
                                            "connection is down"),
                             failure);
    };
    // The mode that failed is neither shown nor kept: the one that ran comes back, and runs again.
    const settings::InboundMode failed = m_state.inboundMode;
    m_settings.setInboundMode(previous);
    // A stop that failed left the old core running on the old mode.
    if (m_core.status() == YxStatus::disconnected) {
        try {
            co_await m_core.startCore();
        } catch (const std::exception& e) {
            engine::logError(QStringLiteral("changeInboundMode restart error: ") + engine::errorText(e));
        }
    }
    explain(m_core.status() != YxStatus::disconnected);
    if (m_state.inboundMode == failed) publish([&](ConnectionControllerState& s) { s.inboundMode = previous; });
}

QCoro::Task<> ConnectionController::onFakeDnsChanged(bool enabled) {
    publish([&](ConnectionControllerState& s) { s.fakeDns = enabled; });
    m_settings.setFakeDns(enabled);
    QString failure;
    try {
        co_await m_core.switchFakeDns(enabled);
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("setFakeDns error: ") + failure);
    m_messages.showLocalized(QStringLiteral("设置Fake DNS失败"), QStringLiteral("Failed to change fake dns"));
}

QCoro::Task<> ConnectionController::onProxySelectorModeChanged(settings::ProxySelectorMode mode) {
    m_settings.setProxySelectorMode(mode);
    publish([&](ConnectionControllerState& s) { s.proxySelectorMode = mode; });
    if (mode == settings::ProxySelectorMode::manual) {
        co_await changeSelector(m_settings.manualSelectorConfig());
    } else if (m_state.proxySelectorConfig) {
        co_await changeSelector(*m_state.proxySelectorConfig);
    }
}

QCoro::Task<> ConnectionController::onManualSelectionModeChanged(settings::ProxySelectorManualNodeSelectionMode mode) {
    publish([&](ConnectionControllerState& s) { s.manualSelection.mode = mode; });
    m_settings.setProxySelectorManualMode(mode);
    if (mode == settings::ProxySelectorManualNodeSelectionMode::multiple)
        co_await updateProxySelectorBalancer(m_settings.proxySelectorManualMultipleBalanceStrategy());
}

QCoro::Task<> ConnectionController::onBalanceStrategyChanged(x::SelectorConfig::BalanceStrategy strategy) {
    publish([&](ConnectionControllerState& s) { s.manualSelection.balanceStrategy = strategy; });
    m_settings.setProxySelectorManualMultipleBalanceStrategy(strategy);
    // The manual selection's own setting: in automatic selection the core runs the stored selector.
    if (m_settings.proxySelectorMode() == settings::ProxySelectorMode::manual) co_await updateProxySelectorBalancer(strategy);
}

QCoro::Task<> ConnectionController::onLandHandlersChanged(QList<qint64> landHandlers) {
    publish([&](ConnectionControllerState& s) { s.manualSelection.landHandlers = landHandlers; });
    m_settings.setLandHandlerIds(landHandlers);
    if (m_settings.proxySelectorMode() == settings::ProxySelectorMode::manual)
        co_await changeSelector(m_settings.manualSelectorConfig());
}

QCoro::Task<> ConnectionController::onProxySelectorConfigChanged(ProxySelectorConfigChanged event) {
    // The edited selector becomes the state's own copy before it goes to the core.
    publish([&](ConnectionControllerState& s) { s.proxySelectorConfig = event.selector; });
    if (event.selectorChanged) {
        co_await changeSelector(event.selector);
    } else if (event.balancerChanged) {
        co_await updateProxySelectorBalancer(event.selector.balancestrategy());
    } else if (event.filterChanged) {
        co_await updateSelectorFilter(event.selector);
    }
}

QCoro::Task<> ConnectionController::changeSelector(x::SelectorConfig selector) {
    QString failure;
    try {
        co_await m_core.changeSelector(std::move(selector));
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    selectorChangeFailed(QStringLiteral("changeSelector"), failure);
}

QCoro::Task<> ConnectionController::updateProxySelectorBalancer(x::SelectorConfig::BalanceStrategy strategy) {
    QString failure;
    try {
        co_await m_core.updateSelectorBalancer(QString::fromUtf8(kProxySelectorTag), strategy);
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    selectorChangeFailed(QStringLiteral("updateSelectorBalancer"), failure);
}

QCoro::Task<> ConnectionController::updateSelectorFilter(x::SelectorConfig selector) {
    QString failure;
    try {
        co_await m_core.updateSelectorFilter(std::move(selector));
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    selectorChangeFailed(QStringLiteral("updateSelectorFilter"), failure);
}

void ConnectionController::selectorChangeFailed(const QString& operation, const QString& error) {
    const QString line = operation + QStringLiteral(" error");
    engine::logError(line + QStringLiteral(": ") + error);
    engine::reportError(line, error);
    m_messages.showLocalized(QStringLiteral("切换选择器失败"), QStringLiteral("Failed to change selector"));
}

} // namespace core
