#include "ConnectionController.h"
#include "ControllerFixture.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"
#include "Rows.h"
#include "SettingsStore.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <memory>

namespace core::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;

// The advice names this very program's file in the README's grant.
QString adviceIn(settings::Language language) {
    const QString program = QCoreApplication::applicationFilePath();
    return language == settings::Language::zh
               ? QStringLiteral("TUN 模式需要网络管理权限（root 或 CAP_NET_ADMIN）。请授予一次：sudo setcap "
                                "cap_net_admin+ep %1，然后重新启动 Ombrix；或将入站模式切换为系统代理。")
                     .arg(program)
               : QStringLiteral("TUN mode needs the network-admin right (root or CAP_NET_ADMIN). Grant it once with: "
                                "sudo setcap cap_net_admin+ep %1 and restart Ombrix, or switch the inbound mode to "
                                "System Proxy.")
                     .arg(program);
}

class ConnectionControllerTest : public ControllerFixture {
protected:
    void TearDown() override {
        // The connection state's own tasks end before it goes.
        m_builder->release();
        m_stack->settle();
        m_connection.reset();
        ControllerFixture::TearDown();
    }
    // With a stored node unless withoutNodes: without one every connect says traffic goes direct.
    ConnectionController& make(bool admin = true, bool withoutNodes = false) {
        if (!withoutNodes) addNode();
        m_connection = std::make_unique<ConnectionController>(*m_settings, *m_controller, *m_database, m_stack->messages, admin);
        return *m_connection;
    }
    ConnectionController& started(bool admin = true) {
        auto& connection = make(admin);
        connection.add(ConnectionControllerStarted{});
        // Following the status is the start's last step.
        EXPECT_TRUE(processEventsUntil([&] { return connection.state().status == XStatus::disconnected; }));
        return connection;
    }
    void addNode() {
        x::HandlerConfig config;
        config.mutable_outbound()->set_tag("n");
        config.mutable_outbound()->set_address("127.0.0.1");
        config.mutable_outbound()->set_port(1);
        engine::testing::runTask(db::OutboundRepository(*m_database).addHandlerToDefaultGroup(db::newOutboundHandler(config)));
    }
    CustomRouteMode insertCustomMode(const QString& name, bool toProxySelector) {
        x::RouterConfig router;
        router.add_rules()->set_selectortag(toProxySelector ? "代理" : "my-selector");
        const QByteArray bytes = QByteArray::fromStdString(router.SerializeAsString());
        const auto id = engine::testing::runTask(m_database->run([bytes, name](db::Connection& connection) {
            auto insert = connection.prepare(
                QStringLiteral("INSERT INTO custom_route_modes (name, router_config) VALUES (?, ?)"));
            insert.bindText(1, name);
            insert.bindBlob(2, bytes);
            insert.run();
            return connection.lastInsertRowid();
        }));
        return CustomRouteMode{id, name, router, {}};
    }
    void connectCore() {
        m_connection->add(ConnectRequested{});
        ASSERT_TRUE(processEventsUntil([this] { return m_connection->state().status == XStatus::connected; }));
        ASSERT_TRUE(waitForCommunicateStream());
    }

    std::unique_ptr<ConnectionController> m_connection;
};

TEST_F(ConnectionControllerTest, NothingStoredGivesTheDefaults) {
    const auto& state = make().state();
    EXPECT_EQ(state.status, XStatus::unknown);
    EXPECT_EQ(state.routeMode, std::optional<RouteModeChoice>(settings::DefaultRouteMode::black));
    EXPECT_EQ(state.usesProxySelector, true);
    EXPECT_EQ(state.proxySelectorMode, settings::ProxySelectorMode::manual);
    EXPECT_EQ(state.manualSelection, (ManualSelectionState{settings::ProxySelectorManualNodeSelectionMode::single,
                                                           x::SelectorConfig::MEMORY, {}}));
    EXPECT_EQ(state.inboundMode, settings::InboundMode::tun);
    EXPECT_TRUE(state.fakeDns);
    EXPECT_FALSE(state.proxySelectorConfig.has_value());
}

TEST_F(ConnectionControllerTest, StatusIsMappedByIndex) {
    const std::vector<std::pair<int, XStatus>> table{
        {0, XStatus::disconnected}, {1, XStatus::connecting}, {2, XStatus::connected},
        {3, XStatus::disconnecting}, {4, XStatus::reconnecting}, {5, XStatus::unknown}, {9, XStatus::unknown}};
    for (const auto& [index, expected] : table) {
        SCOPED_TRACE(index);
        EXPECT_EQ(xStatusOf(static_cast<YxStatus>(index)), expected);
    }
    EXPECT_EQ(toString(XStatus::connected), QStringLiteral("XStatus.connected"));
    EXPECT_EQ(toString(XStatus::preparing), QStringLiteral("XStatus.preparing"));
}

TEST_F(ConnectionControllerTest, TheStatusFollowsTheTunnel) {
    auto& connection = started();
    std::vector<XStatus> seen;
    auto subscription = connection.states().subscribe([&](const ConnectionControllerState& s) {
        if (seen.empty() || seen.back() != s.status) seen.push_back(s.status);
    });
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    connection.add(ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return connection.state().status == XStatus::connected; }));
    connection.add(DisconnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return connection.state().status == XStatus::disconnected; }));
    // The subscribers hear of a state after it is set: wait for the last one to arrive.
    processEventsUntil([&] { return seen.size() >= 5; });
    EXPECT_EQ(seen, (std::vector<XStatus>{XStatus::disconnected, XStatus::connecting, XStatus::connected,
                                          XStatus::disconnecting, XStatus::disconnected}));
}

struct AdminCase {
    const char* name;
    settings::Language language;
    const char* prefix;
};

void PrintTo(const AdminCase& c, std::ostream* os) { *os << c.name; }

class TunWithoutAdmin : public ConnectionControllerTest, public ::testing::WithParamInterface<AdminCase> {};

TEST_P(TunWithoutAdmin, IsRefusedWithTheTextAndNeverStarts) {
    m_stack->messages.language = GetParam().language;
    auto& connection = started(false);
    connection.add(ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_TRUE(holdsFor([this] {
        return m_stack->messages.shown.size() == 1 && m_stack->devcore().count(QStringLiteral("Start")) == 0;
    }));
    EXPECT_EQ(m_stack->messages.shown,
              QStringList{QString::fromUtf8(GetParam().prefix) + adviceIn(GetParam().language)});
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")), 0);
    // The grant goes with it, to be copied.
    EXPECT_EQ(m_stack->messages.commands,
              QStringList{QStringLiteral("sudo setcap cap_net_admin+ep ") + QCoreApplication::applicationFilePath()});
}

INSTANTIATE_TEST_SUITE_P(All, TunWithoutAdmin,
                         ::testing::Values(AdminCase{"english", settings::Language::en, "Failed to start: "},
                                           AdminCase{"chinese", settings::Language::zh, "启动失败："}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without any node the connect goes on, and says in the language that traffic goes direct.
TEST_F(ConnectionControllerTest, WithoutAnyNodeTheConnectSaysTrafficGoesDirectAndGoesOn) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    for (const settings::Language language : {settings::Language::en, settings::Language::zh}) {
        SCOPED_TRACE(language == settings::Language::en ? "en" : "zh");
        m_stack->messages.language = language;
        m_stack->messages.shown.clear();
        m_connection.reset();
        auto& connection = make(true, true);
        connection.add(ConnectionControllerStarted{});
        ASSERT_TRUE(processEventsUntil([&] { return connection.state().status == XStatus::disconnected; }));
        connectCore();
        EXPECT_EQ(m_stack->messages.shown, QStringList{language == settings::Language::en
                                                           ? QStringLiteral("There is no node, so traffic will go direct")
                                                           : QStringLiteral("没有节点，流量将直连")});
        m_connection->add(DisconnectRequested{});
        ASSERT_TRUE(processEventsUntil([&] { return connection.state().status == XStatus::disconnected; }));
    }
}

TEST_F(ConnectionControllerTest, WithoutAdminTheSystemProxyModeConnects) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    auto& connection = started(false);
    EXPECT_EQ(connection.tunRequiresAdminMessage(), std::nullopt);
    connectCore();
    EXPECT_TRUE(m_stack->messages.shown.isEmpty());
    connection.add(InboundModeChanged{settings::InboundMode::tun});
    EXPECT_EQ(connection.tunRequiresAdminMessage(), std::optional<QString>(adviceIn(settings::Language::en)));
}

struct StartErrorCase {
    const char* name;
    bool configError;
    const char* coreText;
    settings::InboundMode mode;
    const char* says;  // what the explanation holds
    bool advised = false;  // the explanation is the advice on the network-admin right
    const char* command = nullptr;  // how the command the message offers to copy begins
};

void PrintTo(const StartErrorCase& c, std::ostream* os) { *os << c.name; }

class ConnectFails : public ConnectionControllerTest, public ::testing::WithParamInterface<StartErrorCase> {};

TEST_P(ConnectFails, SaysWhatWentWrongWithTheReasonBelow) {
    m_settings->setInboundMode(GetParam().mode);
    if (GetParam().configError) {
        m_builder->failNext = QString::fromUtf8(GetParam().coreText);
    } else {
        const QJsonObject failure{{QStringLiteral("message"), QString::fromUtf8(GetParam().coreText)},
                                  {QStringLiteral("count"), 1}};
        m_stack->devcore().configure(
            QJsonObject{{QStringLiteral("failures"), QJsonObject{{QStringLiteral("Start"), failure}}}});
    }
    auto& connection = started();
    connection.add(ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    const QString shown = m_stack->messages.shown.front();
    const QString detail = QStringLiteral("\nDetails: ") + QString::fromUtf8(GetParam().coreText);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Failed to start: "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(detail)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("Exception"))) << shown.toStdString();
    const QString explanation = shown.mid(17, shown.size() - 17 - detail.size());
    EXPECT_TRUE(explanation.contains(QString::fromUtf8(GetParam().says))) << explanation.toStdString();
    if (GetParam().advised) {
        EXPECT_EQ(explanation, adviceIn(settings::Language::en));
    }
    ASSERT_EQ(m_stack->messages.commands.size(), GetParam().command ? 1 : 0);
    if (GetParam().command) {
        EXPECT_TRUE(m_stack->messages.commands.front().startsWith(QString::fromUtf8(GetParam().command)))
            << m_stack->messages.commands.front().toStdString();
    }
    EXPECT_EQ(connection.state().status, XStatus::disconnected);
}

// A TUN start the system refuses (the adapter, the guard's table) says what to do as well, and
// where that is a command, offers it to copy.
INSTANTIATE_TEST_SUITE_P(
    All, ConnectFails,
    ::testing::Values(
        StartErrorCase{"configuration", true, "DNS server Mine not found", settings::InboundMode::systemProxy,
                       "does not exist"},
        StartErrorCase{"core", false, "port taken", settings::InboundMode::systemProxy, "Something went wrong"},
        StartErrorCase{"tun_adapter_refused", false, "tun create xtun: Operation not permitted",
                       settings::InboundMode::tun, "setcap", true, "sudo setcap cap_net_admin+ep /"},
        StartErrorCase{"tun_device_closed", false, "tun open /dev/net/tun: Permission denied", settings::InboundMode::tun,
                       "setcap", true, "sudo setcap cap_net_admin+ep /"},
        StartErrorCase{"tun_other_failure", false, "tun create xtun: Device or resource busy",
                       settings::InboundMode::tun, "Something went wrong"},
        StartErrorCase{"guard_without_cgroup", false,
                       "nft cgroup: the program has no cgroup of its own (it runs in the root cgroup)",
                       settings::InboundMode::tun, "systemd-run", false, "systemd-run --user --scope /"},
        StartErrorCase{"proxy_refused", false, "Operation not permitted", settings::InboundMode::systemProxy,
                       "network-admin right"}),
    [](const auto& info) { return std::string(info.param.name); });

// A switch to TUN that cannot start goes back to the mode that ran, in the state and the store,
// says why, and says whether the connection came back on the old mode.
TEST_F(ConnectionControllerTest, AFailedInboundSwitchGoesBackAndSaysWhyAndWhetherItIsConnected) {
    const QString reason = QStringLiteral("nft cgroup: the program has no cgroup of its own (it runs in the root cgroup)");
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    auto& connection = started();
    for (const int failedStarts : {1, 2}) {
        SCOPED_TRACE(failedStarts);
        connectCore();
        m_stack->messages.shown.clear();
        const QJsonObject failure{{QStringLiteral("message"), reason}, {QStringLiteral("count"), failedStarts}};
        m_stack->devcore().configure(QJsonObject{{QStringLiteral("failures"), QJsonObject{{QStringLiteral("Start"), failure}}}});
        connection.add(InboundModeChanged{settings::InboundMode::tun});
        ASSERT_TRUE(processEventsUntil([&] {
            return !m_stack->messages.shown.isEmpty() &&
                   m_stack->messages.shown.last().startsWith(QLatin1String("Failed to change inbound"));
        })) << m_stack->messages.shown.join('|').toStdString();
        const QString shown = m_stack->messages.shown.last();
        EXPECT_TRUE(shown.contains(reason)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String("systemd-run"))) << "the guard's own advice: " << shown.toStdString();
        const bool up = failedStarts == 1;
        EXPECT_TRUE(shown.contains(up ? QLatin1String("connection is up") : QLatin1String("connection is down")))
            << shown.toStdString();
        EXPECT_EQ(connection.state().inboundMode, settings::InboundMode::systemProxy);
        EXPECT_EQ(m_settings->inboundMode(), settings::InboundMode::systemProxy);
        EXPECT_TRUE(processEventsUntil([&] {
            return connection.state().status == (up ? XStatus::connected : XStatus::disconnected);
        }));
    }
}

TEST_F(ConnectionControllerTest, AFailedStopShowsItsTextForFourSeconds) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"Stop": {"message": "stop refused", "count": 1}}})"));
    m_connection->add(DisconnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_EQ(m_stack->messages.shown,
              QStringList{QStringLiteral("Failed to disconnect: Something went wrong. Try again; if it keeps failing, "
                                         "look at the logs.\nDetails: stop refused")});
    EXPECT_EQ(m_stack->messages.durations.front(), std::optional(std::chrono::milliseconds(4000)));
}

TEST_F(ConnectionControllerTest, ABuiltInModeChangeIsStoredAndSentOnce) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_connection->add(RoutingModeChanged{settings::DefaultRouteMode::white});
    EXPECT_EQ(m_connection->state().routeMode, std::optional<RouteModeChoice>(settings::DefaultRouteMode::white));
    EXPECT_EQ(m_settings->routingMode(), settings::RoutingMode(settings::DefaultRouteMode::white));
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().count(QStringLiteral("ChangeRoutingMode")) == 1; }));
    EXPECT_TRUE(holdsFor([this] {
        return m_stack->devcore().count(QStringLiteral("ChangeRoutingMode")) == 1 &&
               m_stack->devcore().tunnelCalls() == QStringList{"Start"};
    }));
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), QStringList{"Start"});
}

TEST_F(ConnectionControllerTest, ARefusedModeChangeIsShownAndTheChoiceStays) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"ChangeRoutingMode": {"message": "bad rules"}}})"));
    m_connection->add(RoutingModeChanged{settings::DefaultRouteMode::proxyAll});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_EQ(m_stack->messages.shown, QStringList{QStringLiteral("Failed to change routing mode")});
    EXPECT_EQ(m_settings->routingMode(), settings::RoutingMode(settings::DefaultRouteMode::proxyAll));
    EXPECT_EQ(m_connection->state().routeMode, std::optional<RouteModeChoice>(settings::DefaultRouteMode::proxyAll));
}

TEST_F(ConnectionControllerTest, TheActiveCustomModeIsLoadedAtStart) {
    const auto row = insertCustomMode(QStringLiteral("mine"), false);
    m_settings->setRoutingMode(QStringLiteral("mine"));
    auto& connection = make();
    EXPECT_FALSE(connection.state().routeMode.has_value());
    EXPECT_FALSE(connection.state().usesProxySelector.has_value());
    connection.add(ConnectionControllerStarted{});
    ASSERT_TRUE(processEventsUntil([&] { return connection.state().routeMode.has_value(); }));
    EXPECT_EQ(connection.state().routeMode, std::optional<RouteModeChoice>(row));
    EXPECT_EQ(connection.state().usesProxySelector, false);
}

TEST_F(ConnectionControllerTest, AnActiveCustomModeDeletedOutsideStaysUnset) {
    m_settings->setRoutingMode(QStringLiteral("gone"));
    auto& connection = started();
    EXPECT_FALSE(connection.state().routeMode.has_value());
    EXPECT_FALSE(connection.state().usesProxySelector.has_value());
}

TEST_F(ConnectionControllerTest, UpdatesOfTheActiveCustomModeAreFollowed) {
    auto row = insertCustomMode(QStringLiteral("mine"), true);
    const auto other = insertCustomMode(QStringLiteral("other"), true);
    m_settings->setRoutingMode(QStringLiteral("mine"));
    auto& connection = started();
    ASSERT_TRUE(connection.state().routeMode.has_value());

    connection.add(CustomRouteModeUpdated{other});
    EXPECT_TRUE(holdsFor([this] { return m_settings->routingMode() == settings::RoutingMode(QStringLiteral("mine")); }));
    EXPECT_EQ(m_settings->routingMode(), settings::RoutingMode(QStringLiteral("mine")));

    row.name = QStringLiteral("renamed");
    connection.add(CustomRouteModeUpdated{row});
    EXPECT_TRUE(processEventsUntil([&] {
        return m_settings->routingMode() == settings::RoutingMode(QStringLiteral("renamed")) &&
               connection.state().routeMode == std::optional<RouteModeChoice>(row);
    }));
    EXPECT_EQ(m_settings->routingMode(), settings::RoutingMode(QStringLiteral("renamed")));
    EXPECT_EQ(connection.state().routeMode, std::optional<RouteModeChoice>(row));

    connection.add(CustomRouteModeDeleted{row});
    EXPECT_TRUE(processEventsUntil([&] {
        return connection.state().routeMode == std::optional<RouteModeChoice>(settings::DefaultRouteMode::black) &&
               m_settings->routingMode() == settings::RoutingMode(settings::DefaultRouteMode::black);
    }));
    EXPECT_EQ(connection.state().routeMode, std::optional<RouteModeChoice>(settings::DefaultRouteMode::black));
    EXPECT_EQ(m_settings->routingMode(), settings::RoutingMode(settings::DefaultRouteMode::black));
    EXPECT_TRUE(m_settings->contains(QStringLiteral("stdRoutingMode")));
}

TEST_F(ConnectionControllerTest, ManualSelectionModesAndWhatTheyTellTheCore) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_connection->add(ManualSelectionModeChanged{settings::ProxySelectorManualNodeSelectionMode::single});
    EXPECT_TRUE(holdsFor([this] { return m_stack->devcore().count(QStringLiteral("UpdateSelectorBalancer")) == 0; }));
    EXPECT_EQ(m_settings->proxySelectorManualMode(), settings::ProxySelectorManualNodeSelectionMode::single);
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("UpdateSelectorBalancer")), 0);

    m_connection->add(ManualSelectionModeChanged{settings::ProxySelectorManualNodeSelectionMode::multiple});
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().count(QStringLiteral("UpdateSelectorBalancer")) == 1; }));
    const auto request = m_stack->devcore().requests(QStringLiteral("UpdateSelectorBalancer")).front();
    EXPECT_EQ(request[QStringLiteral("tag")].toString(), QStringLiteral("代理"));
    EXPECT_EQ(request[QStringLiteral("balanceStrategy")].toString(), QStringLiteral("MEMORY"));
    EXPECT_EQ(m_connection->state().manualSelection.mode, settings::ProxySelectorManualNodeSelectionMode::multiple);
}

TEST_F(ConnectionControllerTest, AFailedSelectorChangeIsShownAndEscapesNowhere) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"UpdateSelectorBalancer": {"message": "no"}}})"));
    m_connection->add(BalanceStrategyChanged{x::SelectorConfig::RANDOM});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_EQ(m_stack->messages.shown, QStringList{QStringLiteral("Failed to change selector")});
    EXPECT_EQ(m_settings->proxySelectorManualMultipleBalanceStrategy(), x::SelectorConfig::RANDOM);
    EXPECT_TRUE(processEventsUntil([this] { return m_connection->state().status == XStatus::disconnected; }));
}

TEST_F(ConnectionControllerTest, TheEditedSelectorTravelsInTheEvent) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    x::SelectorConfig edited;
    edited.set_tag("代理");
    edited.set_strategy(x::SelectorConfig::LEAST_PING);
    edited.mutable_filter()->add_prefixes("hk-");
    m_connection->add(ProxySelectorConfigChanged{edited, true, false, false});
    ASSERT_TRUE(m_connection->state().proxySelectorConfig.has_value());
    EXPECT_EQ(m_connection->state().proxySelectorConfig->SerializeAsString(), edited.SerializeAsString());
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().count(QStringLiteral("ChangeSelector")) == 1; }));
    const auto sent = m_stack->devcore().requests(QStringLiteral("ChangeSelector")).front()[QStringLiteral("selectorsToAdd")][0];
    EXPECT_EQ(sent[QStringLiteral("strategy")].toString(), QStringLiteral("LEAST_PING"));
    EXPECT_EQ(sent[QStringLiteral("filter")][QStringLiteral("prefixes")][0].toString(), QStringLiteral("hk-"));
}

struct ChoiceFailureCase {
    const char* name;
    const char* failingRpc;
    std::function<ConnectionEvent()> event;
    const char* shown;
};

void PrintTo(const ChoiceFailureCase& c, std::ostream* os) { *os << c.name; }

class ChoiceFails : public ConnectionControllerTest, public ::testing::WithParamInterface<ChoiceFailureCase> {};

TEST_P(ChoiceFails, ShowsItsMessage) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    started();
    connectCore();
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"%1": {"message": "no"}}})").arg(GetParam().failingRpc));
    m_connection->add(GetParam().event());
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    EXPECT_TRUE(m_stack->messages.shown.front().startsWith(QString::fromUtf8(GetParam().shown)))
        << m_stack->messages.shown.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    All, ChoiceFails,
    ::testing::Values(ChoiceFailureCase{"fake_dns", "SwitchFakeDns", [] { return ConnectionEvent(FakeDnsChanged{false}); },
                                        "Failed to change fake dns"},
                      ChoiceFailureCase{"inbound", "Stop",
                                        [] { return ConnectionEvent(InboundModeChanged{settings::InboundMode::tun}); },
                                        "Failed to change inbound; the previous inbound mode is back and the connection is up"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace core::testing
