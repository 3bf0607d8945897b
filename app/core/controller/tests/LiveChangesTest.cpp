/*
 * Runs the controller's live changes against a development core and checks what arrives there. A
 * typical test connects in system proxy mode, runs one operation through failureOf, which yields
 * an empty string on success and the error's text otherwise, and then reads the core's journal of
 * calls or its live state. The parameterized suites keep their operations as functions taking the
 * controller, so one test body serves a whole table. Settings, custom modes and injected failures
 * are shared through the fixture, and their order relative to connect() matters: what the start
 * must see goes before it, what must break a later change goes after.
 */
#include "ControllerFixture.h"

#include "AppDatabase.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <functional>

namespace core::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;
using Operation = std::function<QCoro::Task<>(CoreController&)>;

// The control service's RPCs; the journal holds nothing else of them.
const QStringList kControlRpcs{"AddGeoDomain",          "RemoveGeoDomain",    "UpdateSelectorBalancer",
                               "UpdateSelectorFilter",  "ChangeSelector",     "SwitchFakeDns",
                               "ChangeRoutingMode",     "ToggleLogAppId",     "ToggleUserLog",
                               "SetSubscriptionInterval", "SetAutoSubscriptionUpdate",
                               "SetOutboundHandlerSpeed", "NotifyHandlerChange", "AddInbound", "RemoveInbound"};

// The filter accepts all handlers by default; a test that cares about prefixes switches that off
// on the returned copy.
x::SelectorConfig selectorTagged(const char* tag, x::SelectorConfig::SelectingStrategy strategy = x::SelectorConfig::ALL) {
    x::SelectorConfig selector;
    selector.set_tag(tag);
    selector.set_strategy(strategy);
    selector.mutable_filter()->set_all(true);
    return selector;
}

x::common::geo::Domain domain(const char* value) {
    x::common::geo::Domain d;
    d.set_value(value);
    return d;
}

// Shared base of the suites below, adding the journal filter and the custom route mode to the
// controller fixture.
class LiveChangesTest : public ControllerFixture {
protected:
    // Filters the journal down to the control RPCs, so tunnel calls such as Start and Stop do not
    // count as live changes.
    QStringList controlCalls() const { return m_stack->devcore().calls(kControlRpcs); }
    // A custom route mode whose one rule goes to the selector "my-selector", made active.
    void activateCustomMode() {
        // The single rule names "my-selector", which is one of the two selectors the test builder
        // puts in the configuration, so the started core knows it.
        x::RouterConfig router;
        router.add_rules()->set_selectortag("my-selector");
        const QByteArray bytes = QByteArray::fromStdString(router.SerializeAsString());
        // The bytes are captured by value, so the database task owns its data. The row goes in
        // before the setting below names it; the name in the row and the name in the setting must
        // be the same.
        engine::testing::runTask(m_database->run([bytes](db::Connection& connection) {
            auto insert = connection.prepare(
                QStringLiteral("INSERT INTO custom_route_modes (name, router_config) VALUES ('mine', ?)"));
            insert.bindBlob(1, bytes);
            insert.run();
        }));
        // Selects the mode by its stored name. Tests call this before connect(), so the core is
        // already running in the custom mode when the operation under test comes.
        m_settings->setRoutingMode(QStringLiteral("mine"));
    }
};

// One row of the table below. The name ends up in the test's name, so it must be unique and made
// of letters, digits and underscores.
struct OperationCase {
    const char* name;
    Operation run;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its output; without it
// a parameter would be printed as raw bytes.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// The functions create their task when called with a controller, so building this table runs
// nothing. An operation added here is also checked for staying silent while disconnected.
const std::vector<OperationCase> kEveryOperation{
    {"addGeoDomain", [](CoreController& c) { return c.addGeoDomain("set", domain("a.example")); }},
    {"removeGeoDomain", [](CoreController& c) { return c.removeGeoDomain("set", domain("a.example")); }},
    {"updateSelectorBalancer",
     [](CoreController& c) { return c.updateSelectorBalancer(QString::fromUtf8("代理"), x::SelectorConfig::RANDOM); }},
    {"updateSelectorFilter", [](CoreController& c) { return c.updateSelectorFilter(selectorTagged("代理")); }},
    {"changeSelector", [](CoreController& c) { return c.changeSelector(selectorTagged("代理")); }},
    {"removeSelector", [](CoreController& c) { return c.removeSelector("my-selector"); }},
    {"switchFakeDns", [](CoreController& c) { return c.switchFakeDns(false); }},
    {"changeRoutingMode",
     [](CoreController& c) { return c.changeRoutingMode(settings::DefaultRouteMode::black, settings::DefaultRouteMode::white); }},
    {"toggleLogAppId", [](CoreController& c) { return c.toggleLogAppId(true); }},
    {"toggleUserLog", [](CoreController& c) { return c.toggleUserLog(true); }},
    {"setSubscriptionInterval", [](CoreController& c) { return c.setSubscriptionInterval(60); }},
    {"setAutoSubscriptionUpdate", [](CoreController& c) { return c.setAutoSubscriptionUpdate(false); }},
    {"setOutboundHandlerSpeed", [](CoreController& c) { return c.setOutboundHandlerSpeed("12", 30); }},
    {"notifyHandlerChange", [](CoreController& c) { return c.notifyHandlerChange(); }},
    {"applyProxyShare", [](CoreController& c) { return c.applyProxyShare(); }},
};

class WhileDisconnected : public LiveChangesTest, public ::testing::WithParamInterface<OperationCase> {};

// Being disconnected is no error for these operations: they report success, send no control RPC
// and do not even rebuild the configuration.
TEST_P(WhileDisconnected, SendsNothingAndSucceeds) {
    // A handler's speed is sent in automatic selection alone. Without this line the
    // setOutboundHandlerSpeed case would pass because of the selection mode and prove nothing
    // about the missing connection.
    m_settings->setProxySelectorMode(settings::ProxySelectorMode::auto_);
    EXPECT_EQ(failureOf(GetParam().run(*m_controller)), QString());
    // Watching for a while catches an RPC or a build that starts after the operation has returned.
    EXPECT_TRUE(holdsFor([this] { return controlCalls().isEmpty() && m_builder->builds == 0; }));
    // Repeats the check to name the calls that slipped through, which the boolean above cannot
    // show.
    EXPECT_TRUE(controlCalls().isEmpty()) << controlCalls().join(' ').toStdString();
    EXPECT_EQ(m_builder->builds, 0);
}

// The generator turns the case's name into the test's suffix, as in
// All/WhileDisconnected.SendsNothingAndSucceeds/addGeoDomain.
INSTANTIATE_TEST_SUITE_P(All, WhileDisconnected, ::testing::ValuesIn(kEveryOperation),
                         [](const auto& info) { return std::string(info.param.name); });

// The log stream differs from the operations above: it needs a client, so with no connection the
// caller gets an error instead of silent success. The lambda turns the call into a task without a
// result, the form failureOf takes. Its captures live in the temporary closure, which lasts until
// the end of the full expression and so outlives the task.
TEST_F(LiveChangesTest, UserLogStreamAsksForTheClientEvenWhenDisconnected) {
    EXPECT_EQ(failureOf([this]() -> QCoro::Task<> { co_await m_controller->userLogStream(); }()),
              QStringLiteral("certificate not found"));
}

// The filter travels whole: the tag and the prefixes the user chose reach the core as set.
TEST_F(LiveChangesTest, AFilterChangeCarriesTheSelectorsTagAndFilter) {
    connect(settings::InboundMode::systemProxy);
    x::SelectorConfig selector = selectorTagged("代理");
    // Switches off the helper's accept-all filter, so that the prefixes are what the filter
    // consists of.
    selector.mutable_filter()->set_all(false);
    selector.mutable_filter()->add_prefixes("hk-");
    selector.mutable_filter()->add_prefixes("jp-");
    EXPECT_EQ(failureOf(m_controller->updateSelectorFilter(selector)), QString());
    // The journal gives requests as JSON, so the fields below are looked up by name rather than
    // through the generated message type.
    const QList<QJsonObject> sent = m_stack->devcore().requests(QStringLiteral("UpdateSelectorFilter"));
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front()[QStringLiteral("tag")].toString(), QString::fromUtf8("代理"));
    EXPECT_EQ(sent.front()[QStringLiteral("filter")][QStringLiteral("prefixes")].toArray(),
              (QJsonArray{QStringLiteral("hk-"), QStringLiteral("jp-")}));
}

// An operation with the number of times its RPC should arrive: 1 when the selector belongs to the
// active mode, 0 when it does not.
struct SelectorCase {
    const char* name;
    bool customMode;
    Operation run;
    const char* rpc;
    int sent;
};

void PrintTo(const SelectorCase& c, std::ostream* os) { *os << c.name; }

class SelectorInUse : public LiveChangesTest, public ::testing::WithParamInterface<SelectorCase> {};

// Only the selectors of the active route mode reach the core: "代理" for a built-in mode, the
// rules' own selectors for a custom one.
TEST_P(SelectorInUse, OnlyTheActiveModesSelectorsAreSent) {
    // Has to precede connect(), so that the core starts with the mode whose selectors are being
    // checked.
    if (GetParam().customMode) activateCustomMode();
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(GetParam().run(*m_controller)), QString());
    // The count is read at once: by the time the operation has finished, its RPC is already in the
    // journal.
    EXPECT_EQ(m_stack->devcore().count(QString::fromLatin1(GetParam().rpc)), GetParam().sent);
    // A change skipped for an unused selector neither fails nor ends the connection.
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

// The cases pair up to show that the mode decides, not the tag: the same balancer call for
// "my-selector" is sent 0 times in builtin_balancer_other and once in custom_balancer_own. For
// "代理" it is the other way round with changeSelector, 1 in the built-in mode and 0 in the custom
// one.
INSTANTIATE_TEST_SUITE_P(
    All, SelectorInUse,
    ::testing::Values(
        SelectorCase{"builtin_balancer_proxy", false,
                     [](CoreController& c) { return c.updateSelectorBalancer(QString::fromUtf8("代理"), x::SelectorConfig::MEMORY); },
                     "UpdateSelectorBalancer", 1},
        SelectorCase{"builtin_balancer_other", false,
                     [](CoreController& c) { return c.updateSelectorBalancer("my-selector", x::SelectorConfig::MEMORY); },
                     "UpdateSelectorBalancer", 0},
        SelectorCase{"builtin_filter_other", false,
                     [](CoreController& c) { return c.updateSelectorFilter(selectorTagged("my-selector")); },
                     "UpdateSelectorFilter", 0},
        SelectorCase{"builtin_change_proxy", false,
                     [](CoreController& c) { return c.changeSelector(selectorTagged("代理")); }, "ChangeSelector", 1},
        SelectorCase{"custom_balancer_own", true,
                     [](CoreController& c) { return c.updateSelectorBalancer("my-selector", x::SelectorConfig::MEMORY); },
                     "UpdateSelectorBalancer", 1},
        SelectorCase{"custom_change_proxy", true,
                     [](CoreController& c) { return c.changeSelector(selectorTagged("代理")); }, "ChangeSelector", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs a strategy with whether the handler reported earlier survives a change to it.
struct StrategyCase {
    const char* name;
    x::SelectorConfig::SelectingStrategy strategy;
    bool keepsHandler;
};

void PrintTo(const StrategyCase& c, std::ostream* os) { *os << c.name; }

class ProxySelectorStrategy : public LiveChangesTest, public ::testing::WithParamInterface<StrategyCase> {};

// With a strategy that picks by measurement the last reported handler stays known after the
// change; with ALL it is blanked.
TEST_P(ProxySelectorStrategy, MeasuredStrategiesKeepTheHandlerInUse) {
    connect(settings::InboundMode::systemProxy);
    // The handler report travels over this stream, so the stream must be open before the push.
    ASSERT_TRUE(waitForCommunicateStream());
    x::clientgrpc::CommunicateMessage message;
    message.mutable_handlerbeingused()->set_tag4("12");
    m_stack->devcore().pushCommunicate(message);
    // The report must have arrived before the selector changes. Otherwise a late one could
    // overwrite the blanked value, and the dereference at the end would have nothing to read.
    ASSERT_TRUE(processEventsUntil([this] { return m_controller->handlerBeingUsedStream().latest().has_value(); }));

    EXPECT_EQ(failureOf(m_controller->changeSelector(selectorTagged("代理", GetParam().strategy))), QString());
    // Lets queued events run first, so that the value read below is the settled one.
    engine::testing::drainEvents();
    // Blanking leaves a message with an empty tag in the stream rather than no message, which is
    // why latest() can still be dereferenced in the ALL case.
    EXPECT_EQ(m_controller->handlerBeingUsedStream().latest()->tag4(), GetParam().keepsHandler ? "12" : "");
}

INSTANTIATE_TEST_SUITE_P(All, ProxySelectorStrategy,
                         ::testing::Values(StrategyCase{"least_ping", x::SelectorConfig::LEAST_PING, true},
                                           StrategyCase{"most_throughput", x::SelectorConfig::MOST_THROUGHPUT, true},
                                           StrategyCase{"all", x::SelectorConfig::ALL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Describes one way for a change to go wrong, through a refused RPC or through a rebuild that
// throws.
struct StopAndPropagateCase {
    const char* name;
    const char* failingRpc;  // empty: the rebuild check fails instead
    Operation run;
};

void PrintTo(const StopAndPropagateCase& c, std::ostream* os) { *os << c.name; }

class StopAndPropagate : public LiveChangesTest, public ::testing::WithParamInterface<StopAndPropagateCase> {};

// A change the core refused, or one after which the rules no longer build, leaves the running
// core in doubt: it is stopped, and the caller gets the error to show.
TEST_P(StopAndPropagate, StopsTheCoreAndFails) {
    // Connecting comes before the failure is set up. The start itself needs a build, so failAlways
    // set earlier would keep the core from ever running.
    connect(settings::InboundMode::systemProxy);
    const QString rpc = QString::fromLatin1(GetParam().failingRpc);
    if (rpc.isEmpty()) {
        m_builder->failAlways = QStringLiteral("Domain set X not found");
    } else {
        // Substitutes the RPC's name into the failure table; for "SwitchFakeDns" the result is
        // {"failures": {"SwitchFakeDns": {"message": "refused"}}}.
        m_stack->devcore().configure(QStringLiteral(R"({"failures": {"%1": {"message": "refused"}}})").arg(rpc));
    }
    // The caller gets the text of the original error unchanged, whether it came from the core or
    // from the builder.
    EXPECT_EQ(failureOf(GetParam().run(*m_controller)),
              rpc.isEmpty() ? QStringLiteral("Domain set X not found") : QStringLiteral("refused"));
    // The status is waited for, so the test does not depend on the stop being finished when the
    // operation returns.
    EXPECT_TRUE(waitForStatus(YxStatus::disconnected));
}

// Switching fake DNS appears twice, once refused by the core and once accepted but followed by a
// failing rebuild, so both ways to a stop are covered for the same operation. Removing a selector
// is tested through the rebuild.
INSTANTIATE_TEST_SUITE_P(
    All, StopAndPropagate,
    ::testing::Values(
        StopAndPropagateCase{"change_selector_refused", "ChangeSelector",
                             [](CoreController& c) { return c.changeSelector(selectorTagged("代理")); }},
        StopAndPropagateCase{"balancer_refused", "UpdateSelectorBalancer",
                             [](CoreController& c) { return c.updateSelectorBalancer(QString::fromUtf8("代理"), x::SelectorConfig::RANDOM); }},
        StopAndPropagateCase{"fake_dns_refused", "SwitchFakeDns", [](CoreController& c) { return c.switchFakeDns(true); }},
        StopAndPropagateCase{"routing_mode_refused", "ChangeRoutingMode",
                             [](CoreController& c) { return c.changeRoutingMode(settings::DefaultRouteMode::black, settings::DefaultRouteMode::white); }},
        StopAndPropagateCase{"fake_dns_rules_broken", "", [](CoreController& c) { return c.switchFakeDns(true); }},
        StopAndPropagateCase{"remove_selector_rules_broken", "",
                             [](CoreController& c) { return c.removeSelector("my-selector"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A set the running mode does not hold gets nothing; one it holds gets the entry, and a refusal
// of it is answered by the whole geo state of the store, not by the end of the connection.
TEST_F(LiveChangesTest, AGeoDomainGoesOnlyToASetTheCoreHoldsAndARefusalResendsTheGeoState) {
    connect(settings::InboundMode::systemProxy);
    // An unknown set is skipped quietly: the caller sees success and the journal stays without the
    // call.
    EXPECT_EQ(failureOf(m_controller->addGeoDomain("no-such-set", domain("a.example"))), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("AddGeoDomain")), 0);

    // The one small set the test builder gives the core.
    const QJsonObject live = m_stack->devcore().state()[QStringLiteral("core")][QStringLiteral("live")].toObject();
    // The name is "snapshot-<n>" with n depending on the rows written so far, so it is read from
    // the running core instead of being spelled out.
    const QString used =
        live[QStringLiteral("geo")][QStringLiteral("atomicDomainSets")][0][QStringLiteral("name")].toString();
    ASSERT_FALSE(used.isEmpty()) << QJsonDocument(live).toJson().toStdString();
    EXPECT_EQ(failureOf(m_controller->addGeoDomain(used, domain("b.example"))), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("AddGeoDomain")), 1);

    // Taken before the refused call, so that a resend finishing quickly still shows as an
    // increase.
    const std::int64_t before = m_stack->devcore().geoChanges();
    // Set up after the accepted entry, so the first add shows the normal path and the next one the
    // refusal.
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"AddGeoDomain": {"message": "no", "code": 5}}})"));
    // The refusal does not reach the caller, because resending the geo state makes up for the lost
    // entry.
    EXPECT_EQ(failureOf(m_controller->addGeoDomain(used, domain("c.example"))), QString());
    // The resend may still be under way when addGeoDomain returns, so the test waits for it.
    EXPECT_TRUE(processEventsUntil([&] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")) == 1; }));
    // An UpdateGeo in the journal shows that the call arrived; the change counter shows that the
    // core's geo state moved as well.
    EXPECT_TRUE(processEventsUntil([&] { return m_stack->devcore().geoChanges() > before; }));
    EXPECT_TRUE(holdsFor([this] { return m_tunnel->status() == YxStatus::connected; }));
    // A refusal that was made good is not shown to the user either.
    EXPECT_TRUE(m_stack->messages.shown.isEmpty()) << m_stack->messages.shown.join(" | ").toStdString();
}

// Contrast to StopAndPropagate: this switch does not touch the routing rules, so its refusal is
// reported to the caller while the core keeps running.
TEST_F(LiveChangesTest, ToggleLogAppIdFailurePropagatesWithoutAStop) {
    connect(settings::InboundMode::systemProxy);
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"ToggleLogAppId": {"message": "no"}}})"));
    EXPECT_EQ(failureOf(m_controller->toggleLogAppId(true)), QStringLiteral("no"));
    // The status is watched for a while, since a stop could also begin after the error was
    // returned.
    EXPECT_TRUE(holdsFor([this] { return m_tunnel->status() == YxStatus::connected; }));
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

TEST_F(LiveChangesTest, BetweenBuiltInModesOneChangeRoutingModeAndTheCoreStays) {
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(m_controller->changeRoutingMode(settings::DefaultRouteMode::black, settings::DefaultRouteMode::white)),
              QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("ChangeRoutingMode")), 1);
    // A lone Start, the one from connect(), proves that the mode changed inside the running core
    // without a restart.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), QStringList{"Start"});
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

// ChangeRoutingMode serves changes between two built-in modes; with a custom or absent mode on
// either side the core is restarted instead.
TEST_F(LiveChangesTest, ACustomModeOnEitherSideRestarts) {
    connect(settings::InboundMode::systemProxy);
    const CustomRouteMode custom{1, QStringLiteral("mine"), {}, {}};
    EXPECT_EQ(failureOf(m_controller->changeRoutingMode(settings::DefaultRouteMode::black, custom)), QString());
    EXPECT_EQ(failureOf(m_controller->changeRoutingMode(custom, settings::DefaultRouteMode::black)), QString());
    // An absent previous mode is treated like a custom one, even though the new mode is built in.
    EXPECT_EQ(failureOf(m_controller->changeRoutingMode(std::nullopt, settings::DefaultRouteMode::black)), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("ChangeRoutingMode")), 0);
    // The Start from connect() is followed by a Stop and a Start for each of the three changes, 1
    // + 3 * 2 = 7 entries. The order also shows that the old run is stopped before the next one
    // starts.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), (QStringList{"Start", "Stop", "Start", "Stop", "Start", "Stop", "Start"}));
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

// The share is left switched off here, so applying it means removing an inbound that the core was
// never given.
TEST_F(LiveChangesTest, ProxyShareOffRemovesTheInboundEvenWhenThereIsNone) {
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(m_controller->applyProxyShare()), QString());
    const auto removes = m_stack->devcore().requests(QStringLiteral("RemoveInbound"));
    ASSERT_EQ(removes.size(), 1);
    // The tag must match the one the builder gives the shared inbound at start, or a share begun
    // with the connection could not be removed.
    EXPECT_EQ(removes.front()[QStringLiteral("tag")].toString(), QStringLiteral("proxyShare"));
    EXPECT_TRUE(holdsFor([this] { return m_tunnel->status() == YxStatus::connected; }));
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);  // the core's NOT_FOUND is only logged
}

// The shared inbound follows the stored address and port: saved again with another port, the
// core listens there and no longer on the old one; a port the core cannot take is said.
TEST_F(LiveChangesTest, ProxyShareOnMovesTheSharedListenerAndSaysWhenItCannot) {
    connect(settings::InboundMode::systemProxy);
    // Collects the ports of all live inbounds tagged "proxyShare". A list tells the outcomes
    // apart: empty for no listener, one entry for a moved one, two if the old listener had stayed
    // beside the new.
    const auto sharedPorts = [this] {
        QList<int> ports;
        const QJsonObject live = m_stack->devcore().state()[QStringLiteral("core")][QStringLiteral("live")].toObject();
        for (const QJsonValue inbound : live[QStringLiteral("inbounds")].toArray())
            if (inbound[QStringLiteral("tag")].toString() == QStringLiteral("proxyShare"))
                ports << inbound[QStringLiteral("port")].toInt();
        return ports;
    };
    // Stays open until the test ends and thereby keeps its port occupied for the failing attempt
    // further down.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    m_settings->setProxyShare(true);
    // The same loopback address as the occupied socket uses, so that the two really compete for
    // the port.
    m_settings->setProxyShareListenAddress(QStringLiteral("127.0.0.1"));
    // The first round adds the shared inbound to a core started without it; the second replaces an
    // existing one.
    for (int round = 0; round < 2; ++round) {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        // The probe gives its port back before the core is told to listen there; left open, it
        // would block the core itself.
        probe.close();
        m_settings->setProxyShareListenPort(port);
        EXPECT_EQ(failureOf(m_controller->applyProxyShare()), QString());
        EXPECT_EQ(sharedPorts(), QList<int>{port});
    }
    EXPECT_TRUE(m_stack->messages.shown.isEmpty()) << m_stack->messages.shown.join(" | ").toStdString();

    // From here on the share points at the occupied port, while the listener of the second round
    // is still running.
    m_settings->setProxyShareListenPort(taken.serverPort());
    // The failure is told to the user as a message and not thrown, so the operation itself counts
    // as successful.
    EXPECT_EQ(failureOf(m_controller->applyProxyShare()), QString());
    // The old listener is gone although the new one could not start: a failed move leaves no
    // shared inbound.
    EXPECT_EQ(sharedPorts(), QList<int>{});
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    EXPECT_TRUE(m_stack->messages.shown.front().startsWith(QStringLiteral("Proxy share could not be started")))
        << m_stack->messages.shown.front().toStdString();
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

// A selection mode with the number of speed reports expected to arrive; an empty mode leaves the
// setting unwritten.
struct SpeedCase {
    const char* name;
    std::optional<settings::ProxySelectorMode> mode;
    int sent;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class HandlerSpeed : public LiveChangesTest, public ::testing::WithParamInterface<SpeedCase> {};

// With the setting absent the result is the same as for manual selection: the speed is dropped and
// the caller sees success.
TEST_P(HandlerSpeed, IsSentOnlyInAutomaticSelection) {
    if (GetParam().mode) m_settings->setProxySelectorMode(*GetParam().mode);
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(m_controller->setOutboundHandlerSpeed("12", 30)), QString());
    // Sending may finish after the operation returns, so the count is given time to arrive and
    // must then hold. For an expected 0 this also catches a late call.
    EXPECT_TRUE(reachesAndStays(
        [this] { return m_stack->devcore().count(QStringLiteral("SetOutboundHandlerSpeed")) == GetParam().sent; }));
    // Repeated for its message, which prints the actual count.
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("SetOutboundHandlerSpeed")), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(All, HandlerSpeed,
                         ::testing::Values(SpeedCase{"absent", std::nullopt, 0},
                                           SpeedCase{"manual", settings::ProxySelectorMode::manual, 0},
                                           SpeedCase{"auto", settings::ProxySelectorMode::auto_, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveChangesTest, ToggleUserLogSendsTheSwitchsValue) {
    connect(settings::InboundMode::systemProxy);
    // The journal keeps growing through the test, so the expected count is 1 after the first round
    // and 2 after the second.
    int sent = 0;
    // Both values are sent on one connection, which shows that switching off is passed on as an
    // RPC of its own.
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        EXPECT_EQ(failureOf(m_controller->toggleUserLog(enable)), QString());
        ++sent;
        // Asserted, because last() below needs an entry and must not read the one from the
        // previous round.
        ASSERT_TRUE(reachesAndStays([&] { return m_stack->devcore().count(QStringLiteral("ToggleUserLog")) == sent; }));
        EXPECT_EQ(m_stack->devcore().requests(QStringLiteral("ToggleUserLog")).last()[QStringLiteral("enable")].toBool(),
                  enable);
    }
}

// A change made while the core is still starting is neither dropped nor failed; it waits for the
// start and is sent afterwards.
TEST_F(LiveChangesTest, AChangeDuringConnectingWaitsAndReachesTheStartedCore) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    // Delays Start by 300 ms, which leaves a window in which the status is connecting.
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Start": 300}})"));
    // The task is kept instead of awaited, so that the change can be made while the start is under
    // way.
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
    // Checked without waiting: when notifyHandlerChange finishes, the call has already reached the
    // started core.
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")), 1);
    // The task can be moved but not copied. Taking its result last confirms that the change did
    // not disturb the start.
    EXPECT_EQ(failureOf(std::move(start)), QString());
}

} // namespace
} // namespace core::testing
