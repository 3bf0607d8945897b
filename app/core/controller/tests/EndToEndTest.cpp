// The road of a connect through the real parts: connection state, core controller, the
// configuration builder over a real database and settings file, the API client and the tunnel
// worker, against the development core over loopback TLS with its strict reference check on.
// Only the desktop's side is recorded.

#include "DevcoreStack.h"
#include "TestPrinters.h"

#include "ConnectionController.h"
#include "CoreController.h"
#include "ProxyShareForm.h"

#include "AppDatabase.h"
#include "AppLocalizations.h"
#include "OutboundRepository.h"
#include "Rows.h"
#include "RunTask.h"
#include "PortFinder.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace core::testing {
namespace {

using testing::DevcoreStack;
using engine::testing::holdsFor;
using engine::testing::processEventsUntil;

// Holds one whole stack per test. Settings that a start depends on are written before start(),
// which brings the stack up, adds a node and begins recording statuses. After that connect() and
// disconnect() act as the user would and return once the effects have arrived.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_stack = std::make_unique<DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
        // The core library stays loaded from one test to the next, so its state is reset first.
        // The strict check is set afterwards, so that the reset cannot undo it.
        m_stack->devcore().reset();
        m_stack->devcore().configure(QStringLiteral(R"({"strictReferences": true})"));
    }
    void TearDown() override {
        m_stack->settle();
        // A test may end connected. The core is then stopped in the ordinary way while the stack
        // still exists to receive its replies.
        if (m_stack->tunnel().status() == YxStatus::connected) disconnect();
        // The stopped core's last replies still reach a stack that exists.
        m_stack->settle();
        // The subscription listens to the stack's connection, so it goes before the stack does.
        m_statuses.reset();
        m_stack.reset();
    }
    void start(bool runningAsAdmin = true) {
        // Set before the stack starts, so no part of it can see the wrong rights.
        m_stack->adminRights.elevated = runningAsAdmin;
        engine::testing::runTask(m_stack->start());
        // A node, as a user who connects has: without one the connect says traffic goes direct.
        x::HandlerConfig node;
        node.mutable_outbound()->set_tag("n");
        node.mutable_outbound()->set_address("127.0.0.1");
        node.mutable_outbound()->set_port(1);
        engine::testing::runTask(
            db::OutboundRepository(m_stack->database()).addHandlerToDefaultGroup(db::newOutboundHandler(node)));
        // The recording begins only once the connection has settled on disconnected, so statuses
        // from the start-up stay out of it.
        ASSERT_TRUE(processEventsUntil([this] { return connection().state().status == XStatus::disconnected; }));
        m_statuses = connection().states().subscribe([this](const ConnectionControllerState& state) {
            // The stream carries whole states, and two in a row may differ in something other than
            // the status. Dropping repeats makes connecting, connecting, connected read as
            // connecting, connected.
            if (m_seen.empty() || m_seen.back() != state.status) m_seen.push_back(state.status);
        });
        ASSERT_TRUE(processEventsUntil([this] { return !m_seen.empty(); })) << "the current state, replayed";
        // Dropped so that the tests compare only what follows their own actions.
        m_seen.clear();
    }
    // Waits for the status and then for the notification stream, since tests that follow with live
    // changes need the core fully attached. The messages shown so far are printed when the connect
    // fails.
    void connect() {
        connection().add(ConnectRequested{});
        ASSERT_TRUE(processEventsUntil([this] { return connection().state().status == XStatus::connected; }))
            << m_stack->messages.shown.join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(processEventsUntil([this] { return devcore().communicateStreams() == 1; }))
            << "the core holds the notification stream open";
    }
    // Ends when the stop's clean-up has reached the desktop, which comes after the status.
    void disconnect() {
        // Compared with the count before the request, because an earlier stop or exit in the same
        // test may have left an undo in the record already.
        const auto unblocks = [this] { return m_stack->dnsGuard.calls.count(QStringLiteral("undoDisableDNS")); };
        const auto before = unblocks();
        connection().add(DisconnectRequested{});
        EXPECT_TRUE(processEventsUntil([&] {
            const auto status = connection().state().status;
            // A refused stop ends on unknown, so that counts as an end as well.
            return (status == XStatus::disconnected || status == XStatus::unknown) && unblocks() > before;
        }));
    }
    ConnectionController& connection() { return m_stack->connection(); }
    testing::DevcoreControls& devcore() { return m_stack->devcore(); }
    // Gives 0 when no start was journaled, which no real port can be.
    int httpPortOfLastStart() {
        const auto starts = devcore().requests(QStringLiteral("Start"));
        return starts.isEmpty() ? 0 : starts.back()[QStringLiteral("sysProxy")][QStringLiteral("httpProxyPort")].toInt();
    }
    CustomRouteMode insertCustomMode() {
        x::RouterConfig router;
        auto* rule = router.add_rules();
        rule->set_outboundtag("direct");
        rule->add_srccidrs("10.0.0.0/8");
        const QByteArray bytes = QByteArray::fromStdString(router.SerializeAsString());
        // The bytes are captured by value, so the job does not depend on the locals of this
        // method.
        const auto id = engine::testing::runTask(m_stack->database().run([bytes](db::Connection& connection) {
            auto insert = connection.prepare(
                QStringLiteral("INSERT INTO custom_route_modes (name, router_config) VALUES ('lan direct', ?)"));
            insert.bindBlob(1, bytes);
            insert.run();
            // The row is written with plain SQL, so the change is announced by hand for those who
            // watch the table.
            connection.noteChange(QStringLiteral("custom_route_modes"), db::UpdateKind::Insert);
            return connection.lastInsertRowid();
        }));
        return CustomRouteMode{id, QStringLiteral("lan direct"), router, {}};
    }

    // Declared first so that it is destroyed last: the stack keeps its files in this directory.
    QTemporaryDir m_dir;
    std::unique_ptr<DevcoreStack> m_stack;
    engine::Subscription m_statuses;
    std::vector<XStatus> m_seen;
};

TEST_F(EndToEndTest, SystemProxyConnectSetsTheProxyToTheHttpInbound) {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    start();
    connect();

    // Holding for a while catches a third status or a late message, which a look right after the
    // connect would miss.
    EXPECT_TRUE(holdsFor([this] { return m_seen.size() == 2 && m_stack->messages.shown.isEmpty(); }));
    EXPECT_EQ(m_seen, (std::vector<XStatus>{XStatus::connecting, XStatus::connected}));
    const int httpPort = httpPortOfLastStart();
    ASSERT_NE(httpPort, 0);
    ASSERT_TRUE(m_stack->systemProxy.current.has_value());
    EXPECT_EQ(m_stack->systemProxy.current->server, QStringLiteral("127.0.0.1:%1").arg(httpPort));
    EXPECT_EQ(m_stack->systemProxy.current->bypass, QString::fromLatin1(kSystemProxyBypass));
    EXPECT_TRUE(m_stack->dnsGuard.calls.isEmpty());
    EXPECT_TRUE(m_stack->messages.shown.isEmpty()) << m_stack->messages.shown.join(' ').toStdString();
}

TEST_F(EndToEndTest, BlackToWhiteIsOneLiveChangeAndBuiltInToCustomRestarts) {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    // The row exists before the stack starts, so the mode is known when the test switches to it.
    const CustomRouteMode custom = insertCustomMode();
    start();
    connect();

    connection().add(RoutingModeChanged{settings::DefaultRouteMode::white});
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("ChangeRoutingMode")) == 1; }));
    // The change must stay a single one and must not be followed by a restart, so the state is
    // watched for a while after the first call.
    EXPECT_TRUE(holdsFor([this] {
        return devcore().count(QStringLiteral("ChangeRoutingMode")) == 1 &&
               devcore().tunnelCalls() == QStringList{"Start"} && connection().state().status == XStatus::connected;
    }));
    EXPECT_EQ(devcore().count(QStringLiteral("ChangeRoutingMode")), 1);
    EXPECT_EQ(devcore().tunnelCalls(), QStringList{"Start"});
    EXPECT_EQ(connection().state().status, XStatus::connected);

    connection().add(RoutingModeChanged{custom});
    // The calls are waited for before the status. Right after the request the status is still
    // connected from before, so waiting for it first would succeed at once.
    ASSERT_TRUE(processEventsUntil([this] { return devcore().tunnelCalls().size() == 3; }));
    ASSERT_TRUE(processEventsUntil([this] { return connection().state().status == XStatus::connected; }));
    EXPECT_EQ(devcore().tunnelCalls(), (QStringList{"Start", "Stop", "Start"}));
    // Still one: the custom mode came in with the restart and was not sent as a live change too.
    EXPECT_EQ(devcore().count(QStringLiteral("ChangeRoutingMode")), 1);
    // The restart is said; the live change between built-in modes said nothing.
    EXPECT_EQ(m_stack->messages.shown, QStringList{"Reconnected to apply the change"});
}

TEST_F(EndToEndTest, AnIpRangeRowSendsOneGeoUpdate) {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    start();
    connect();
    x::common::geo::CIDR cidr;
    cidr.set_ip(std::string("\x0a\x00\x00\x00", 4));
    cidr.set_prefix(8);
    const QByteArray bytes = QByteArray::fromStdString(cidr.SerializeAsString());
    engine::testing::runTask(m_stack->database().run([bytes](db::Connection& connection) {
        // Takes the name from an existing set, so the new row refers to a set the database knows.
        // The ordering makes the choice the same in each run, and the limit keeps it to one row.
        auto insert = connection.prepare(QStringLiteral(
            "INSERT INTO cidrs (ip_set_name, cidr) SELECT name, ? FROM atomic_ip_sets ORDER BY name LIMIT 1"));
        insert.bindBlob(1, bytes);
        insert.run();
        connection.noteChange(QStringLiteral("cidrs"), db::UpdateKind::Insert);
    }));
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("UpdateGeo")) == 1; }));
    // One row must cause one update. A second one arriving late, or a lost connection, would show
    // within this span.
    EXPECT_TRUE(holdsFor([this] {
        return devcore().count(QStringLiteral("UpdateGeo")) == 1 && connection().state().status == XStatus::connected;
    }));
    EXPECT_EQ(devcore().count(QStringLiteral("UpdateGeo")), 1);
    EXPECT_EQ(connection().state().status, XStatus::connected);
}

TEST_F(EndToEndTest, ProxyShareOnAndOffAddsAndRemovesTheSharedInbound) {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    start();
    connect();
    // A port that is free at this moment, so the shared inbound can listen on it.
    const QString port = QString::number(SystemPortFinder().findFreePort());
    const settings::AppLocalizations english(settings::Language::en);

    // No error text comes back from a successful save. The running core is changed by the save
    // itself, without a reconnect.
    ASSERT_EQ(saveProxyShareSettings({true, "127.0.0.1", port, ""}, m_stack->settings(), m_stack->coreController(),
                                     english),
              std::nullopt);
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("AddInbound")) == 1; }));
    EXPECT_EQ(devcore().requests(QStringLiteral("AddInbound")).front()[QStringLiteral("handlerConfig")][QStringLiteral("tag")]
                  .toString(),
              QStringLiteral("proxyShare"));

    ASSERT_EQ(saveProxyShareSettings({false, "127.0.0.1", port, ""}, m_stack->settings(), m_stack->coreController(),
                                     english),
              std::nullopt);
    // The count runs over both saves, and two removals are expected by the end of them.
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("RemoveInbound")) == 2; }));
    EXPECT_EQ(devcore().requests(QStringLiteral("RemoveInbound")).front()[QStringLiteral("tag")].toString(),
              QStringLiteral("proxyShare"));
    // The only tunnel call is the connect's, so neither save restarted the core.
    EXPECT_EQ(devcore().tunnelCalls(), QStringList{"Start"});
}

TEST_F(EndToEndTest, ASelfExitCleansUpAndTheNextConnectTakesLiveChanges) {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    start();
    connect();
    // Remembered to show later that the reconnect did not reuse the ports of the core that exited.
    const int firstPort = httpPortOfLastStart();

    devcore().triggerExit(QStringLiteral("the core crashed"));
    ASSERT_TRUE(processEventsUntil([this] { return connection().state().status == XStatus::disconnected; }));
    // The undo call comes after the status, so it is waited for separately before the proxy is
    // checked.
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->dnsGuard.calls.isEmpty(); }));
    EXPECT_FALSE(m_stack->systemProxy.current.has_value());
    EXPECT_EQ(m_stack->systemProxy.calls.back(), QStringLiteral("remove"));
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("undoDisableDNS")});

    connect();
    EXPECT_NE(httpPortOfLastStart(), firstPort);
    // A live change goes through the API client. Its arrival shows that the client now speaks to
    // the new core and not to the one that exited.
    connection().add(RoutingModeChanged{settings::DefaultRouteMode::proxyAll});
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("ChangeRoutingMode")) == 1; }));
    EXPECT_TRUE(holdsFor([this] {
        // Neither the exit nor the live change may show the user a message.
        return connection().state().status == XStatus::connected && m_stack->messages.shown.isEmpty();
    }));
    EXPECT_EQ(connection().state().status, XStatus::connected);
    EXPECT_TRUE(m_stack->messages.shown.isEmpty()) << m_stack->messages.shown.join(' ').toStdString();
}

TEST_F(EndToEndTest, TunBlocksDnsAtTheDeviceAndAFailedStopStillUnblocks) {
    // No inbound mode is set here, so the test rests on tun being the default.
    start(true);
    connect();
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("disableDNS(7)")});
    EXPECT_TRUE(m_stack->systemProxy.calls.isEmpty());
    // Once for the start's configuration and once for the set watch's comparison with it.
    ASSERT_TRUE(processEventsUntil([this] { return devcore().count(QStringLiteral("DefaultNICHasGlobalV6")) == 2; }));
    // One check belongs to each of the two configuration builds.
    EXPECT_EQ(m_stack->wintunChecks, 2);
    // The comparison found the running core up to date, so no update was sent.
    EXPECT_EQ(devcore().count(QStringLiteral("UpdateGeo")), 0);

    // Only the first Stop is refused, which lets the disconnect at the end succeed.
    devcore().configure(QStringLiteral(R"({"failures": {"Stop": {"message": "stop refused", "count": 1}}})"));
    connection().add(DisconnectRequested{});
    // Waits for the message, since the helper disconnect() would say nothing about what the user
    // was shown.
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_EQ(m_stack->dnsGuard.calls, (QStringList{QStringLiteral("disableDNS(7)"), QStringLiteral("undoDisableDNS")}));
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    // Only the beginning and the end are compared, which leaves the explanation between them free
    // to change.
    EXPECT_TRUE(m_stack->messages.shown[0].startsWith(QStringLiteral("Failed to disconnect: ")));
    EXPECT_TRUE(m_stack->messages.shown[0].endsWith(QStringLiteral("\nDetails: stop refused")));
    EXPECT_EQ(connection().state().status, XStatus::unknown);

    // The record already holds one undo from the refused stop, so the helper waits for a second.
    // This also shows that a disconnect is possible from unknown.
    disconnect();  // the second stop goes through
    EXPECT_EQ(connection().state().status, XStatus::disconnected);
}

TEST_F(EndToEndTest, TunWithoutAdministratorRightsShowsTheTextAndNeverStarts) {
    // The only difference from the tun test above is the missing right.
    start(false);
    connection().add(ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    // The refusal must come before the core is asked. One message, no Start and an unchanged
    // status have to last, so a delayed attempt would be noticed.
    EXPECT_TRUE(holdsFor([this] {
        return m_stack->messages.shown.size() == 1 && devcore().count(QStringLiteral("Start")) == 0 &&
               connection().state().status == XStatus::disconnected;
    }));
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    // The compared text stops where setcap takes its file argument, because that path depends on
    // where the program lies. The closing words are checked separately.
    EXPECT_TRUE(m_stack->messages.shown[0].startsWith(QStringLiteral(
        "Failed to start: TUN mode needs the network-admin right (root or CAP_NET_ADMIN). Grant it once with: sudo "
        "setcap cap_net_admin+ep ")))
        << m_stack->messages.shown[0].toStdString();
    EXPECT_TRUE(m_stack->messages.shown[0].endsWith(QStringLiteral("or switch the inbound mode to System Proxy.")));
    EXPECT_EQ(devcore().count(QStringLiteral("Start")), 0);
    EXPECT_EQ(connection().state().status, XStatus::disconnected);
}

} // namespace
} // namespace core::testing
