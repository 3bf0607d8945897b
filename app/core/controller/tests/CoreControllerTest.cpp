/*
 * Runs the core controller through starts, stops, restarts and self-exits against a development
 * core. A test first picks the inbound mode and arms delays or failures, then starts the
 * controller and compares what was recorded. The evidence comes from three places: the statuses
 * the tunnel reported, the journal of calls the core received, and the calls made to the system
 * proxy and the DNS guard. A delayed Start or Stop, or a held configuration build, keeps an
 * operation open long enough for a second one to meet it.
 */
#include "ControllerFixture.h"
#include "TestPrinters.h"

#include "ClientServiceClient.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QJsonObject>

#include <vector>

namespace core::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;

// Adds a status record and a look at the last start request to the shared fixture. A test that
// compares statuses has to call recordStatuses() before it starts the core, since nothing is
// gathered earlier.
class CoreControllerTest : public ControllerFixture {
protected:
    // Every status the tunnel reports from now on.
    void recordStatuses() {
        m_statusRecording = m_tunnel->statusStream().subscribe(
            [this](const CoreStatusEvent& event) { m_statuses.push_back(event.status); });
        // Whatever the subscription delivers for the present status is drained and dropped here,
        // so the expected lists can begin with connecting.
        engine::testing::drainEvents();
        m_statuses.clear();
    }
    // Gives an empty object when no start was journaled. Reading a port from it then yields 0,
    // which the callers assert against.
    QJsonObject lastStartRequest() const {
        const auto starts = m_stack->devcore().requests(QStringLiteral("Start"));
        return starts.isEmpty() ? QJsonObject() : starts.back();
    }

    // Declared before the subscription so that it is destroyed after it: the callback appends to
    // this vector.
    std::vector<YxStatus> m_statuses;
    engine::Subscription m_statusRecording;
};

TEST_F(CoreControllerTest, SystemProxyConnectPointsTheProxyAtTheHttpInbound) {
    recordStatuses();
    connect(settings::InboundMode::systemProxy);

    const QJsonObject sysProxy = lastStartRequest().value(QStringLiteral("sysProxy")).toObject();
    const int httpPort = sysProxy.value(QStringLiteral("httpProxyPort")).toInt();
    // Zero means that no start was journaled or that it carried no proxy port. The address
    // comparison below would mean nothing then, so the test ends here.
    ASSERT_NE(httpPort, 0);
    EXPECT_EQ(m_statuses, (std::vector<YxStatus>{YxStatus::connecting, YxStatus::connected}));
    ASSERT_TRUE(m_stack->systemProxy.current.has_value());
    // The port is chosen anew by a start, so the expected address is built from the request the
    // core received and not from a constant.
    EXPECT_EQ(m_stack->systemProxy.current->server, QStringLiteral("127.0.0.1:%1").arg(httpPort));
    EXPECT_EQ(m_stack->systemProxy.current->bypass,
              QStringLiteral("localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;"
                             "172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;"
                             "192.168.*"));
    EXPECT_FALSE(m_stack->systemProxy.current->reserved.has_value());
    EXPECT_TRUE(m_controller->systemProxySet());
    EXPECT_TRUE(m_stack->dnsGuard.calls.isEmpty());
}

// The counterpart of the system proxy connect: in tun mode the DNS guard receives the one call and
// the system proxy none, so systemProxySet() stays false.
TEST_F(CoreControllerTest, TunConnectBlocksDnsOutsideTheTunnelDevice) {
    connect(settings::InboundMode::tun);
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("disableDNS(7)")});
    EXPECT_TRUE(m_stack->systemProxy.calls.isEmpty());
    EXPECT_FALSE(m_controller->systemProxySet());
}

// One way for the desktop step after the core's start to fail. The mode decides which step runs,
// and each row sets one of the three flags, so a failure has a single cause.
struct StartFailureCase {
    const char* name;
    settings::InboundMode mode;
    bool proxyRefuses;
    bool guardRefuses;
    bool noTunDevice;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then name the case instead of dumping its bytes.
void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }

class StartStepSevenFails : public CoreControllerTest, public ::testing::WithParamInterface<StartFailureCase> {};

// The core started, but the system could not be pointed at it: the start fails and the tunnel
// goes back down, leaving no proxy set.
TEST_P(StartStepSevenFails, StopsTheTunnelAgainAndFails) {
    const auto& c = GetParam();
    m_settings->setInboundMode(c.mode);
    // Armed before the start, because the proxy and the guard are first called during it. The flag
    // that is false leaves its side working.
    m_stack->systemProxy.failNext = c.proxyRefuses;
    m_stack->dnsGuard.failNext = c.guardRefuses;
    // Replaces the whole interface list, so a tun start finds no tunnel device to block DNS
    // around.
    if (c.noTunDevice) m_stack->interfaces.interfaces = {{QStringLiteral("eth0"), 2}};
    recordStatuses();

    // Only the presence of an error is checked here, because the three cases fail for different
    // reasons.
    EXPECT_FALSE(failureOf(m_controller->startCore()).isEmpty());
    ASSERT_TRUE(waitForStatus(YxStatus::disconnected));
    // Connected belongs in the list: the core did start, and only the following step failed. The
    // way back through disconnecting shows that an ordinary stop was made.
    EXPECT_EQ(m_statuses, (std::vector<YxStatus>{YxStatus::connecting, YxStatus::connected, YxStatus::disconnecting,
                                                 YxStatus::disconnected}));
    EXPECT_FALSE(m_controller->systemProxySet());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Stop")), 1);
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores, and no name may occur twice.
INSTANTIATE_TEST_SUITE_P(
    All, StartStepSevenFails,
    ::testing::Values(StartFailureCase{"system_proxy_refused", settings::InboundMode::systemProxy, true, false, false},
                      StartFailureCase{"dns_block_refused", settings::InboundMode::tun, false, true, false},
                      StartFailureCase{"no_tun_device", settings::InboundMode::tun, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreControllerTest, CoreStdErrGoesToLatestTxtUnlessLogSharingIsOff) {
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(lastStartRequest().value(QStringLiteral("redirectStdErr")).toString(),
              QDir(m_dir.filePath(QStringLiteral("tunnel-logs"))).filePath(QStringLiteral("latest.txt")));
    // The stop is needed before the second half, since a start while connected is refused and
    // would leave the old request as the last one.
    ASSERT_EQ(failureOf(m_controller->stopCore()), QString());

    m_settings->setShareLog(false);
    connect(settings::InboundMode::systemProxy);
    // With sharing off the key is left out altogether, which differs from sending an empty path.
    EXPECT_FALSE(lastStartRequest().contains(QStringLiteral("redirectStdErr")));
}

TEST_F(CoreControllerTest, SecondStartWhileConnectedIsRefusedAndKeepsTheClient) {
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(m_controller->startCore()), QStringLiteral("Yx is not stopped"));
    // The count stays at one, so the refusal came from the controller before a second request went
    // to the core.
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")), 1);

    // The client still reaches the core that runs: port and certificate were not replaced.
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")), 1);
}

// Another program may bind a probed port before the core does: the start builds again with
// fresh ports, a bounded number of times.
TEST_F(CoreControllerTest, AStartWhosePortWasTakenMeanwhileTriesFreshPorts) {
    // Listens for the whole test, so each attempt of the core to bind the same port fails. No port
    // is given to listen(), which lets the system pick a free one.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost));
    const int taken = squatter.serverPort();
    m_settings->setInboundMode(settings::InboundMode::systemProxy);

    // One entry spoils one build. The first attempt gets the taken port and fails, the next gets a
    // fresh one, and the caller sees a plain success.
    m_builder->grpcPorts = {taken};
    ASSERT_EQ(failureOf(m_controller->startCore()), QString());
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
    // The call goes through the API client, so it also shows that the client follows the port of
    // the attempt that succeeded.
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
    ASSERT_EQ(failureOf(m_controller->stopCore()), QString());

    // As many entries as there are attempts, so no attempt can succeed and the error of the bind
    // has to come out.
    m_builder->grpcPorts.assign(kStartAttempts, taken);
    // The journal still holds the starts of the first half, so only the difference counts as
    // attempts of the failing start.
    const int startsBefore = m_stack->devcore().count(QStringLiteral("Start"));
    const QString failure = failureOf(m_controller->startCore());
    EXPECT_TRUE(failure.contains(QLatin1String("in use"))) << failure.toStdString();
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")) - startsBefore, kStartAttempts);
    EXPECT_EQ(m_tunnel->status(), YxStatus::disconnected);
    EXPECT_FALSE(m_controller->systemProxySet());
}

// Between two attempts the tunnel shows disconnected for a moment; what waits for a start waits
// for its last attempt. A change made while the first connects reaches the core the second one
// started, and a stop asked for between them stops that core.
TEST_F(CoreControllerTest, WhatWaitsForARetriedStartWaitsForItsLastAttempt) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost));
    const int taken = squatter.serverPort();
    m_settings->setInboundMode(settings::InboundMode::systemProxy);

    m_builder->grpcPorts = {taken};
    // The task is kept and not awaited, so the test can act while the start is still under way.
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    // Asked for during the first attempt, whose core never comes up. Success with one journaled
    // call means that it waited and then reached the core of the second attempt.
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")), 1);
    EXPECT_EQ(failureOf(std::move(start)), QString());
    ASSERT_EQ(failureOf(m_controller->stopCore()), QString());

    m_builder->grpcPorts = {taken};
    auto retried = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    // By the time the status is connecting, the build of the first attempt is over, so the hold
    // catches only the next one. Holding earlier would block the first attempt instead.
    m_builder->hold();  // the second attempt's build
    ASSERT_TRUE(waitForStatus(YxStatus::disconnected));
    // The stop is asked for while the tunnel shows disconnected and the retry is held. A stop that
    // trusted the status alone would return here and leave the core running after the release.
    auto stop = m_controller->stopCore();
    m_builder->release();
    EXPECT_EQ(failureOf(std::move(retried)), QString());
    EXPECT_EQ(failureOf(std::move(stop)), QString());
    EXPECT_EQ(m_tunnel->status(), YxStatus::disconnected);
}

TEST_F(CoreControllerTest, SecondStartDuringTheBuildIsRefused) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    // With the build held no request has gone to the core, so the refusal must rest on the
    // controller's own knowledge of a start under way.
    m_builder->hold();
    auto first = m_controller->startCore();
    EXPECT_EQ(failureOf(m_controller->startCore()), QStringLiteral("Yx is not stopped"));
    m_builder->release();
    EXPECT_EQ(failureOf(std::move(first)), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")), 1);
    // The start's build and the set watch's first one; the refused start built nothing.
    EXPECT_TRUE(engine::testing::reachesAndStays([this] { return m_builder->builds == 2; }));
    // The refused start must not have disturbed the client of the first one either.
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
}

// The mode changes from tun to system proxy while the build is held. The desktop step has to match
// the configuration the core was given, so the guard is called and the proxy is not, whatever the
// setting says by then.
TEST_F(CoreControllerTest, ModeSwitchDuringASlowBuildFollowsTheBuiltConfiguration) {
    m_settings->setInboundMode(settings::InboundMode::tun);
    m_builder->hold();
    auto start = m_controller->startCore();
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    m_builder->release();
    EXPECT_EQ(failureOf(std::move(start)), QString());

    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("disableDNS(7)")});
    EXPECT_TRUE(m_stack->systemProxy.calls.isEmpty());
}

TEST_F(CoreControllerTest, StopRemovesTheProxyAndUndoesTheDnsBlockOnce) {
    connect(settings::InboundMode::systemProxy);
    // The delay keeps the first stop in disconnecting while the second is asked for. Without it
    // the status check below could meet a finished stop.
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Stop": 300}})"));
    auto first = m_controller->stopCore();
    EXPECT_EQ(failureOf(m_controller->stopCore()), QString());  // returns at once
    EXPECT_EQ(m_tunnel->status(), YxStatus::disconnecting);
    EXPECT_EQ(failureOf(std::move(first)), QString());

    EXPECT_EQ(m_tunnel->status(), YxStatus::disconnected);
    EXPECT_EQ(m_stack->systemProxy.calls, (QStringList{QStringLiteral("set 127.0.0.1:") +
                                                    m_stack->systemProxy.calls.front().section(QLatin1Char(':'), 1),
                                                QStringLiteral("remove")}));
    // The undo is called after a system proxy session too, although that session blocked nothing.
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("undoDisableDNS")});
    EXPECT_FALSE(m_controller->systemProxySet());
}

TEST_F(CoreControllerTest, FailedTunnelStopStillCleansUpAndThenFails) {
    connect(settings::InboundMode::systemProxy);
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"Stop": {"message": "stop refused"}}})"));

    EXPECT_EQ(failureOf(m_controller->stopCore()), QStringLiteral("stop refused"));
    // After a refused stop nobody can tell whether the core still runs, so the status is unknown
    // and not disconnected. The proxy and the DNS block are removed all the same.
    EXPECT_EQ(m_tunnel->status(), YxStatus::unknown);
    EXPECT_EQ(m_stack->systemProxy.calls.back(), QStringLiteral("remove"));
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("undoDisableDNS")});
    // A count of zero ends the injected failure, so a later Stop is not refused as well.
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"Stop": {"count": 0}}})"));
}

// A clean-up step that fails during a stop, with the UTF-8 text the user is shown for it.
struct CleanUpFailureCase {
    const char* name;
    bool proxyFails;
    bool guardFails;
    const char* shown;
};

void PrintTo(const CleanUpFailureCase& c, std::ostream* os) { *os << c.name; }

class CleanUpStepFails : public CoreControllerTest, public ::testing::WithParamInterface<CleanUpFailureCase> {};

// Unlike a refused tunnel stop, a failed clean-up step does not fail the stop. It is shown as a
// message, and systemProxySet() turns false even when the removal itself failed.
TEST_P(CleanUpStepFails, ShowsTheMessageAndTheStopSucceeds) {
    connect(settings::InboundMode::systemProxy);
    // Armed after the connect, because the connect sets the proxy and would meet the failure
    // first.
    m_stack->systemProxy.failNext = GetParam().proxyFails;
    m_stack->dnsGuard.failNext = GetParam().guardFails;

    EXPECT_EQ(failureOf(m_controller->stopCore()), QString());
    // Comparing the whole list also proves that the step that worked showed nothing.
    EXPECT_EQ(m_stack->messages.shown, QStringList{QString::fromUtf8(GetParam().shown)});
    EXPECT_FALSE(m_controller->systemProxySet());
}

// The texts are compared word for word, so a change to the shown wording has to be made here too.
INSTANTIATE_TEST_SUITE_P(
    All, CleanUpStepFails,
    ::testing::Values(
        CleanUpFailureCase{"proxy_removal", true, false,
                           "Failed to remove system proxy, please remove it mannually at Settings > System Proxy."},
        CleanUpFailureCase{"dns_unblock", false, true,
                           "Failed to remove the WFP filter for blocking dns traffic of primary NIC, please close this "
                           "app which can remove the filter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreControllerTest, CleanUpMessagesAreChineseForAChineseRoot) {
    connect(settings::InboundMode::systemProxy);
    // Switched only after the connect, so the text has to be chosen when the message is shown and
    // not when the core starts.
    m_stack->messages.language = settings::Language::zh;
    m_stack->systemProxy.failNext = true;
    EXPECT_EQ(failureOf(m_controller->stopCore()), QString());
    EXPECT_EQ(m_stack->messages.shown, QStringList{QStringLiteral("移除系统代理失败，请手动在设置中移除")});
}

// With no core running a restart succeeds without acting. It must not turn into a start.
TEST_F(CoreControllerTest, RestartWhileDisconnectedDoesNothing) {
    EXPECT_EQ(failureOf(m_controller->restartCore()), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")), 0);
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Stop")), 0);
}

TEST_F(CoreControllerTest, RestartStopsAndStartsAConnectedCore) {
    connect(settings::InboundMode::systemProxy);
    EXPECT_EQ(failureOf(m_controller->restartCore()), QString());
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
    // The first Start is the connect's, the other two calls are the restart's. The order shows
    // that the old core was stopped before the new one was started.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), (QStringList{"Start", "Stop", "Start"}));
}

TEST_F(CoreControllerTest, RestartDuringConnectingWaitsForTheStartsOutcome) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    // The delayed Start leaves time to call the restart while the status is still connecting.
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Start": 300}})"));
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    EXPECT_EQ(failureOf(m_controller->restartCore()), QString());
    EXPECT_EQ(failureOf(std::move(start)), QString());
    // The restart let the first start finish and then ran its own Stop and Start, so the caller of
    // the first start still got a success.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), (QStringList{"Start", "Stop", "Start"}));

    ASSERT_EQ(failureOf(m_controller->stopCore()), QString());
    // The count limits the failure to a single Start.
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"Start": {"message": "no start", "count": 1}}})"));
    start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    EXPECT_EQ(failureOf(m_controller->restartCore()), QString());  // the start failed: nothing to restart
    EXPECT_EQ(failureOf(std::move(start)), QStringLiteral("no start"));
    // Two starts come from the first half and one is the start that failed. A restart that acted
    // after the failure would have made a fourth.
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Start")), 3);
}

// A restart that finds another stop under way waits for it; when that stop fails, the wait
// ends on unknown and the restart fails with its error instead of waiting for ever.
TEST_F(CoreControllerTest, RestartEndsWithTheErrorOfAConcurrentStopThatFailed) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    // The delay lets both requests queue up behind the start. The failure has no count, so it is
    // not limited to one Stop.
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Start": 300}, "failures": {"Stop": {"message": "stuck"}}})"));
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    auto restart = m_controller->restartCore();  // waits first, so it resumes first
    auto stop = m_controller->stopCore();        // the stop the restart will find running

    EXPECT_EQ(failureOf(std::move(restart)), QStringLiteral("stuck"));
    EXPECT_EQ(failureOf(std::move(stop)), QStringLiteral("stuck"));
    EXPECT_EQ(failureOf(std::move(start)), QString());
    EXPECT_EQ(m_tunnel->status(), YxStatus::unknown);
    // A single Stop shows that the restart made none of its own, and the missing second Start that
    // it gave up after the error.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), (QStringList{"Start", "Stop"}));
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"Stop": {"count": 0}}})"));
}

TEST_F(CoreControllerTest, StopPressedWhileConnectingEndsDisconnected) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Start": 300}})"));
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    // The stop waits for the start to finish and then takes the core down, so both tasks end
    // without an error.
    EXPECT_EQ(failureOf(m_controller->stopCore()), QString());
    EXPECT_EQ(failureOf(std::move(start)), QString());
    // Watched over a span of time, because a late reconnect or a further call would slip past a
    // single look. The checks after it repeat the conditions so that a failure prints the values.
    EXPECT_TRUE(holdsFor([this] {
        return m_tunnel->status() == YxStatus::disconnected && m_stack->devcore().tunnelCalls().size() == 2;
    }));
    EXPECT_EQ(m_tunnel->status(), YxStatus::disconnected);
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), (QStringList{"Start", "Stop"}));
    EXPECT_EQ(m_stack->systemProxy.calls.back(), QStringLiteral("remove"));
}

TEST_F(CoreControllerTest, ClientNeedsACertificateFromAStart) {
    // The coroutine reaches this through the closure, which is a temporary. It lasts until the end
    // of the full expression, and failureOf() has run the task by then.
    EXPECT_EQ(failureOf([this]() -> QCoro::Task<> { co_await m_controller->getXClient(); }()),
              QStringLiteral("certificate not found"));
    connect(settings::InboundMode::systemProxy);
    auto first = engine::testing::runTask(m_controller->getXClient());
    auto second = engine::testing::runTask(m_controller->getXClient());
    // Both calls hand out the same object, so the client is made once for a running core and then
    // reused.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
}

TEST_F(CoreControllerTest, SelfExitRemovesTheProxyUndoesTheBlockAndAReconnectWorks) {
    connect(settings::InboundMode::systemProxy);
    // Kept for the comparison after the reconnect, which must bring a different client.
    const auto oldClient = engine::testing::runTask(m_controller->getXClient());

    m_stack->devcore().triggerExit(QStringLiteral("core crashed"));
    ASSERT_TRUE(waitForStatus(YxStatus::disconnected));
    // The status changes before the clean-up is done, so the undo call needs a wait of its own.
    // Checking right after the status could find the proxy still set.
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->dnsGuard.calls.isEmpty(); }));
    EXPECT_EQ(m_stack->systemProxy.calls.back(), QStringLiteral("remove"));
    EXPECT_FALSE(m_stack->systemProxy.current.has_value());
    EXPECT_EQ(m_stack->dnsGuard.calls, QStringList{QStringLiteral("undoDisableDNS")});
    EXPECT_FALSE(m_controller->systemProxySet());

    connect(settings::InboundMode::systemProxy);
    // A new start brings a new port and certificate, so the client of the exited core must not be
    // handed out again.
    EXPECT_NE(engine::testing::runTask(m_controller->getXClient()), oldClient);
    EXPECT_EQ(failureOf(m_controller->notifyHandlerChange()), QString());
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")), 1);
}

} // namespace
} // namespace core::testing
