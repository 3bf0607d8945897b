/*
 * Tests when subscriptions are updated without the user asking, and what is shown of an update.
 * The tests move the fake clock and the tunnel status by hand and count the UpdateSubscription
 * requests that reach the development core. A first update waits on a one-shot timer, later ones
 * on a periodic timer, and a connected tunnel cancels either. Scheduling reads the database before
 * it sleeps, so a test waits for a sleeper before it moves the clock; otherwise the sleep would
 * start from the later time and end too late.
 */
#include "SubscriptionAutoUpdater.h"

#include "AppDatabase.h"
#include "Detach.h"
#include "DevcoreControls.h"
#include "LocalHttpServer.h"
#include "NodesFixture.h"
#include "RecordingSubscriptionResults.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "SubscriptionTexts.h"
#include "TestSupport.h"

namespace nodes::testing {
namespace {

using namespace std::chrono_literals;
using core::YxStatus;
using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using Timer = SubscriptionAutoUpdater::Timer;

// The updater over the development core, on the fake clock, following a tunnel status that
// the test sets. The interval is an hour unless a test sets another.
class SubscriptionAutoUpdaterTest : public NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        // In minutes.
        m_stack->settings().setUpdateInterval(60);
        m_updater = std::make_unique<SubscriptionAutoUpdater>(SubscriptionAutoUpdaterServices{
            m_stack->apiClient(), m_stack->database(), *m_repository, m_stack->settings(), m_fakeClock, m_results});
    }
    void TearDown() override {
        // The updater uses services of the base fixture, so it goes first. The base settle moves
        // the clock by about ten seconds at most, far less than a sleep of an hour, and would
        // report such a sleeper as work still running; hence the jump of a day.
        m_updater.reset();
        // The sleepers of the updater wake, find it gone and end.
        m_fakeClock.advance(24h);
        NodesFixture::TearDown();
    }

    // The stream replays its latest status to a new follower, so following while disconnected is
    // enough to start a schedule. The function answers the present status, which can be ahead of
    // the events.
    void follow() {
        m_updater->followTunnel(m_statuses, [this] { return m_status; });
        engine::testing::processEventsFor(20ms);
    }
    // The status as the tunnel has it, and its event once delivered.
    void setStatus(YxStatus status) {
        // Set before the event is pushed, so that both sources agree when the updater hears of it.
        // Tests of the gap between them set m_status alone.
        m_status = status;
        m_statuses.push({status});
        engine::testing::processEventsFor(20ms);
    }
    // Counts from the start of the test, so expected numbers are totals and not differences.
    int requests() { return m_stack->devcore().count(QStringLiteral("UpdateSubscription")); }
    // The scheduling has read the database and sleeps on the clock.
    void waitForSleeper() { ASSERT_TRUE(processEventsUntil([this] { return m_fakeClock.sleeperCount() > 0; })); }
    // The nth request has been answered and its result shown.
    void waitForResults(std::size_t n) {
        // A finished update lands in results and a failed request in messages, so both are
        // counted. The number is a total since the lists were last cleared.
        ASSERT_TRUE(processEventsUntil([&] { return m_results.results.size() + m_results.messages.size() >= n; }));
    }
    bool noRequestSoon(int expected) {
        // Watches for 100 ms of real time, since a request sent by mistake would reach the core a
        // little after the clock has moved.
        return holdsFor([&] { return requests() == expected; }, 100ms);
    }
    // Nothing listens at its default link: its update fails at once.
    void storeSubscription(std::int64_t id, std::int64_t lastUpdate, QString link = {}) {
        if (link.isEmpty()) link = QStringLiteral("http://127.0.0.1:1/s%1").arg(id);
        // Goes straight to the table without telling the updater, so a test stores its rows before
        // the schedule is read.
        execSql(QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                               "VALUES (%1, 's%1', '%2', %3, 0)").arg(id).arg(link).arg(lastUpdate));
    }
    std::int64_t secondsAgo(std::chrono::minutes ago) {
        // In whole seconds of the fake clock, the unit of last_update: 30 minutes ago is now minus
        // 1800.
        return m_fakeClock.now().toSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::seconds>(ago).count();
    }

    YxStatus m_status = YxStatus::disconnected;
    // Starts out disconnected like m_status, so the replayed event and the status function agree
    // from the beginning.
    engine::ReplayStream<core::CoreStatusEvent> m_statuses{core::CoreStatusEvent{YxStatus::disconnected}};
    RecordingSubscriptionResults m_results;
    std::unique_ptr<SubscriptionAutoUpdater> m_updater;
};

TEST_F(SubscriptionAutoUpdaterTest, WithoutSubscriptionsTheFirstUpdateIsAnIntervalAfterStartThenPeriodic) {
    follow();
    EXPECT_EQ(m_updater->timer(), Timer::oneShot);
    waitForSleeper();
    // One minute short of the interval, so the next minute alone must bring the update.
    m_fakeClock.advance(59min);
    EXPECT_TRUE(noRequestSoon(0));

    m_fakeClock.advance(1min);
    waitForResults(1);
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(m_stack->devcore().requests(QStringLiteral("UpdateSubscription")).front().value("all").toBool());
    // An update that found nothing to do is still shown, with four zero counts and no action
    // label.
    EXPECT_EQ(m_results.results.front().text,
              settings::AppLocalizations(settings::Language::en).subscriptionsUpdateResult(0, 0, 0, 0));
    EXPECT_EQ(m_results.results.front().actionLabel, QString());
    EXPECT_EQ(m_updater->timer(), Timer::periodic);

    m_fakeClock.advance(60min);
    waitForResults(2);
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(m_updater->timer(), Timer::periodic);
}

TEST_F(SubscriptionAutoUpdaterTest, TheLeastRecentlyUpdatedSubscriptionDecidesWhenTheFirstUpdateIsDue) {
    // With an interval of 60 minutes the first row is due in 50 minutes and the second in 30. The
    // earlier one counts, so nothing is sent at 29 minutes and the update comes at 30.
    storeSubscription(1, secondsAgo(10min));
    storeSubscription(2, secondsAgo(30min));
    follow();
    waitForSleeper();
    m_fakeClock.advance(29min);
    EXPECT_TRUE(noRequestSoon(0));
    m_fakeClock.advance(1min);
    waitForResults(1);
    EXPECT_EQ(requests(), 1);
}

TEST_F(SubscriptionAutoUpdaterTest, ANeverUpdatedSubscriptionIsUpdatedAtOnce) {
    // A last update of 0 lies far more than an interval back, so the update comes without any move
    // of the clock.
    storeSubscription(1, 0);
    follow();
    waitForResults(1);
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(m_updater->timer(), Timer::periodic);
}

TEST_F(SubscriptionAutoUpdaterTest, ConnectingCancelsThePendingUpdateAndDisconnectingSchedulesItAgain) {
    storeSubscription(1, secondsAgo(30min));
    follow();
    waitForSleeper();
    // Connecting leaves the pending timer alone; the connected status is what cancels it.
    setStatus(YxStatus::connecting);
    EXPECT_EQ(m_updater->timer(), Timer::oneShot);
    setStatus(YxStatus::connected);
    EXPECT_EQ(m_updater->timer(), Timer::none);
    // The update was due after 30 minutes. It must not be sent now, nor forgotten.
    m_fakeClock.advance(40min);
    EXPECT_TRUE(noRequestSoon(0));

    // Now ten minutes past due: the update runs at once.
    setStatus(YxStatus::disconnected);
    waitForResults(1);
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(m_updater->timer(), Timer::periodic);
}

TEST_F(SubscriptionAutoUpdaterTest, WithAutoUpdateOffNothingIsScheduled) {
    follow();
    waitForSleeper();
    // The switch turned off, as the subscriptions page does it.
    m_stack->settings().setAutoUpdate(false);
    m_updater->cancelTimer();
    // A full round of the tunnel and a direct start: both would schedule an update if the setting
    // allowed it.
    setStatus(YxStatus::connected);
    setStatus(YxStatus::disconnected);
    m_updater->startIfIdle();
    EXPECT_EQ(m_updater->timer(), Timer::none);
    m_fakeClock.advance(5h);
    EXPECT_TRUE(noRequestSoon(0));

    m_stack->settings().setAutoUpdate(true);
    m_updater->startIfIdle();
    EXPECT_EQ(m_updater->timer(), Timer::oneShot);
}

// A manual update runs whatever the status, but schedules only when automatic updates may run.
TEST_F(SubscriptionAutoUpdaterTest, AManualUpdateStartsThePeriodicTimerOnlyWhenAutomaticUpdatesMayRun) {
    // The cases share one updater and run in this order. The first cancels the one-shot timer left
    // by follow, the second finds none and must not start one, and the third schedules again.
    struct Case { const char* name; YxStatus status; bool autoUpdate; Timer after; };
    const Case cases[] = {
        {"connected", YxStatus::connected, true, Timer::none},
        {"auto_update_off", YxStatus::disconnected, false, Timer::none},
        {"disconnected_and_on", YxStatus::disconnected, true, Timer::periodic},
    };
    follow();
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stack->settings().setAutoUpdate(c.autoUpdate);
        setStatus(c.status);
        engine::testing::runTask(m_updater->updateAllSubscriptions());
        // sent is the running total: one for the manual update of a case, and in the last case one
        // more for the timer's own.
        EXPECT_EQ(requests(), ++sent);
        EXPECT_EQ(m_updater->timer(), c.after);
        // Twice the interval, so a timer that should not exist would have fired by now.
        m_fakeClock.advance(2h);
        if (c.after == Timer::none) EXPECT_TRUE(noRequestSoon(sent));
        else {
            ASSERT_TRUE(processEventsUntil([&] { return requests() == sent + 1; }));
            waitForResults(++sent);
        }
    }
}

TEST_F(SubscriptionAutoUpdaterTest, TwoQuickStartsScheduleOneUpdate) {
    m_updater->followTunnel(m_statuses, [this] { return m_status; });
    // Twice at once, then once more when the replayed status arrives.
    m_updater->startIfIdle();
    // This second start comes while the first is still reading the database, when there is no
    // sleeper yet that could show that a schedule is under way.
    m_updater->startIfIdle();
    waitForSleeper();
    engine::testing::processEventsFor(50ms);
    // One sleeper for three starts; without that, the same hour would end in several updates.
    EXPECT_EQ(m_fakeClock.sleeperCount(), 1u);
    m_fakeClock.advance(60min);
    waitForResults(1);
    EXPECT_TRUE(noRequestSoon(1));
}

TEST_F(SubscriptionAutoUpdaterTest, AConnectWhileTheScheduleIsReadSetsNoTimer) {
    m_updater->followTunnel(m_statuses, [this] { return m_status; });
    m_updater->startIfIdle();
    // The connected event lands before the database has answered.
    m_status = YxStatus::connected;
    // Called directly in place of the event. No events are processed since startIfIdle, so the
    // cancel is certain to come before the answer of the database is handled.
    m_updater->cancelTimer();
    engine::testing::processEventsFor(100ms);
    // The answer arrives after the cancel and must be dropped rather than set a timer.
    EXPECT_EQ(m_fakeClock.sleeperCount(), 0u);
    m_fakeClock.advance(2h);
    EXPECT_TRUE(noRequestSoon(0));
}

TEST_F(SubscriptionAutoUpdaterTest, ATimerThatFallsDueWhileConnectedSendsNothing) {
    follow();
    waitForSleeper();
    // Connected, its event not delivered yet.
    m_status = YxStatus::connected;
    // A timer that falls due asks for the present status instead of relying on the last event. It
    // finds the tunnel connected, sends nothing and leaves no timer behind.
    m_fakeClock.advance(60min);
    EXPECT_TRUE(noRequestSoon(0));
    EXPECT_EQ(m_updater->timer(), Timer::none);
}

TEST_F(SubscriptionAutoUpdaterTest, AScheduleThatCannotReadTheSubscriptionsHoldsNoTimerAndTriesAgainLater) {
    // Without its table the read fails. A timer still marked as held after that would block later
    // starts, so it has to go back to none.
    execSql(QStringLiteral("ALTER TABLE subscriptions RENAME TO subscriptions_away"));
    follow();
    ASSERT_TRUE(processEventsUntil([&] { return m_updater->timer() == Timer::none; }));
    execSql(QStringLiteral("ALTER TABLE subscriptions_away RENAME TO subscriptions"));
    // The failed schedule is not repeated by itself; the next disconnect starts a new one, which
    // can read the table again.
    setStatus(YxStatus::connected);
    setStatus(YxStatus::disconnected);
    EXPECT_EQ(m_updater->timer(), Timer::oneShot);
    waitForSleeper();
}

// A stored interval the settings cannot take (one that would fire without pause) reads as the
// default, for the timer as for everyone else.
TEST_F(SubscriptionAutoUpdaterTest, AnIntervalOfZeroOrLessRunsTheTimerAtTheDefault) {
    follow();
    for (const int stored : {0, -5}) {
        SCOPED_TRACE(stored);
        m_stack->settings().setUpdateInterval(stored);
        // Results pile up over both rounds, so each round counts from here: one more for the
        // manual update, two once the timer has fired.
        const std::size_t shown = m_results.results.size();
        // The update restarts the timer with the interval as it reads now, so the 300 minutes
        // below count from this point.
        engine::testing::runTask(m_updater->updateAllSubscriptions());
        EXPECT_EQ(m_updater->timer(), Timer::periodic);
        // One minute short of the default of 300.
        m_fakeClock.advance(299min);
        EXPECT_TRUE(holdsFor([&] { return m_results.results.size() == shown + 1; }, 100ms));
        m_fakeClock.advance(1min);
        waitForResults(shown + 2);
        EXPECT_EQ(m_stack->settings().updateInterval(), 300);
    }
}

TEST_F(SubscriptionAutoUpdaterTest, AChangedIntervalReschedulesAHeldTimerFromTheOldestUpdate) {
    storeSubscription(1, secondsAgo(30min));
    follow();
    waitForSleeper();
    // With 30 minutes gone since the last update, an interval of 40 leaves 10 minutes where 60
    // left 30. Counted from now instead, the update would take 40.
    m_stack->settings().setUpdateInterval(40);
    m_updater->rescheduleIfHeld();
    engine::testing::processEventsFor(50ms);
    m_fakeClock.advance(9min);
    EXPECT_TRUE(noRequestSoon(0));
    m_fakeClock.advance(1min);
    waitForResults(1);
    EXPECT_EQ(requests(), 1);

    setStatus(YxStatus::connected);
    // Connecting has cancelled the timer, so there is none to reschedule, and the call must not
    // start one.
    m_updater->rescheduleIfHeld();
    EXPECT_EQ(m_updater->timer(), Timer::none);
}

TEST_F(SubscriptionAutoUpdaterTest, AFailedUpdateOfAllIsShownInBothLanguagesAndTheScheduleGoesOn) {
    struct Case { settings::Language language; QString prefix; };
    const Case cases[] = {{settings::Language::en, QStringLiteral("Failed to update subscription: ")},
                          {settings::Language::zh, QStringLiteral("订阅更新失败：")}};
    follow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix.toStdString());
        // The failure is set for one request, so each round has to configure it again.
        m_stack->devcore().configure(QStringLiteral(
            R"({"failures": {"UpdateSubscription": {"code": "INTERNAL", "message": "core down", "count": 1}}})"));
        // Changed under a living updater, which must ask for the language at the update and not
        // keep the one it started with.
        m_results.language = c.language;
        m_results.messages.clear();
        engine::testing::runTask(m_updater->updateAllSubscriptions());
        ASSERT_EQ(m_results.messages.size(), 1);
        EXPECT_TRUE(m_results.messages.front().startsWith(c.prefix));
        EXPECT_TRUE(m_results.messages.front().contains(QStringLiteral("core down")));
        // A request that fails as a whole is shown as a plain message, not as a result with
        // counts.
        EXPECT_TRUE(m_results.results.empty());
        EXPECT_EQ(m_updater->timer(), Timer::periodic);
    }
}

// A server that holds the connection open: the update shows as running until the core gives up,
// and the row keeps its last good time beside the failed attempt's.
TEST_F(SubscriptionAutoUpdaterTest, AnUpdateOfAllThatHangsShowsWhileItRunsAndKeepsTheLastGoodTime) {
    engine::testing::LocalHttpServer server;
    engine::testing::LocalHttpServer::Reply hang;
    hang.hang = true;
    server.serve(QStringLiteral("/held"), hang);
    storeSubscription(4, 0, server.url(QStringLiteral("/held")).toString());
    execSql(QStringLiteral("UPDATE subscriptions SET last_success_update = 1704328200 WHERE id = 4"));
    // The core gives up on the held connection after 300 ms, so the test need not wait for the
    // server.
    m_stack->devcore().configure(QStringLiteral(R"({"subscriptionTimeoutMs": 300})"));

    // Detached rather than run to its end, because the test has to see the count of running
    // updates rise to 1 and fall back to 0.
    engine::detach(m_updater->updateAllSubscriptions(), QStringLiteral("update all"));
    ASSERT_TRUE(processEventsUntil([&] { return m_updater->updatesOfAllRunning().latest() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return m_updater->updatesOfAllRunning().latest() == 0; }));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT last_success_update FROM subscriptions WHERE id = 4")), 1704328200);
    // The attempt changes this time while the last good one stays as it was. The text made from
    // the two is not empty, so the row can tell of a failed attempt.
    const auto lastUpdate = queryInt(QStringLiteral("SELECT last_update FROM subscriptions WHERE id = 4"));
    EXPECT_FALSE(subscriptionFailedAttemptText(lastUpdate, 1704328200, settings::AppLocalizations(settings::Language::en))
                     .isEmpty());
}

TEST_F(SubscriptionAutoUpdaterTest, FailedSubscriptionsAloneOfferTheFailureDetail) {
    engine::testing::LocalHttpServer server;
    server.serve(QStringLiteral("/missing"), {404, QByteArray("not here")});
    const QString link = server.url(QStringLiteral("/missing")).toString();
    storeSubscription(3, 0, link);

    // The request itself succeeds although the server answers 404, so this is a result with one
    // failed subscription and not an error message.
    engine::testing::runTask(m_updater->updateOneSubscription(3));

    ASSERT_EQ(m_results.results.size(), 1u);
    const auto& shown = m_results.results.front();
    EXPECT_EQ(shown.text, settings::AppLocalizations(settings::Language::en).subscriptionsUpdateResult(0, 1, 0, 0));
    EXPECT_EQ(shown.actionLabel, QStringLiteral("Failure detail"));
    ASSERT_EQ(shown.failures.subscriptions.size(), 1);
    // A failure is listed under the link of its subscription, not under its name.
    EXPECT_EQ(shown.failures.subscriptions.front().first, link);
    EXPECT_TRUE(shown.failures.nodes.isEmpty());
}

TEST_F(SubscriptionAutoUpdaterTest, WithoutARootViewNothingIsShownButListenersHearOfTheUpdate) {
    storeSubscription(9, 0);
    m_results.hasRoot = false;
    int heard = 0;
    engine::Subscription listening = m_updater->listen([&] { ++heard; });
    // The display is skipped without a root, but the listeners are told all the same, because the
    // stored rows may have changed.
    engine::testing::runTask(m_updater->updateOneSubscription(9));
    EXPECT_TRUE(m_results.results.empty());
    EXPECT_EQ(heard, 1);
    // Resetting the handle ends the listening, so the notice below leaves the count at 1.
    listening.reset();
    m_updater->notifySubscriptionsChanged();
    EXPECT_EQ(heard, 1);
}

TEST_F(SubscriptionAutoUpdaterTest, AnAnswerThatArrivesAfterTheUpdaterWentIsDropped) {
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"UpdateSubscription": 300}})"));
    int heard = 0;
    engine::Subscription listening = m_updater->listen([&] { ++heard; });
    engine::detach(m_updater->updateOneSubscription(9), QStringLiteral("updateOneSubscription"));
    ASSERT_TRUE(processEventsUntil([&] { return requests() == 1; }));
    // The request has reached the core, but its answer is held back for 300 ms, so the updater
    // goes in between. The 600 ms that follow leave room for the answer to arrive and find nobody.
    m_updater.reset();
    engine::testing::processEventsFor(600ms);
    EXPECT_TRUE(m_results.results.empty());
    EXPECT_EQ(heard, 0);
}

TEST_F(SubscriptionAutoUpdaterTest, ChangesReachTheListenersThenEveryLiveQueryOverSubscriptions) {
    std::vector<QString> order;
    engine::Subscription listening = m_updater->listen([&] { order.push_back(QStringLiteral("listener")); });
    auto live = m_repository->watchSubscriptions().subscribe(
        [&](const QList<db::SubscriptionInfo>&) { order.push_back(QStringLiteral("query")); });
    // A live query answers once on subscribing. Waiting for that first answer keeps it from being
    // taken for the one that the notice causes.
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 1; }));

    m_updater->notifySubscriptionsChanged();
    // Three entries in all: the first answer, then the listener, then the query run again.
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("query"), QStringLiteral("listener"), QStringLiteral("query")}));
}

} // namespace
} // namespace nodes::testing
