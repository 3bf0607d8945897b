/*
 * Runs subscription updates and keeps at most one current timer for the next automatic one. A
 * disconnect leads through startIfIdle to scheduleNextUpdate, which sleeps until the oldest
 * subscription is due; expire then calls updateAllSubscriptions, which holds a periodic timer for
 * the next round. A sleep is never interrupted: hold and cancelTimer raise m_generation, and a
 * sleeper with an older number ends without effect. The timer coroutines and
 * updateAllSubscriptions check m_life after a wait before they touch a member.
 */
#include "SubscriptionAutoUpdater.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "Clock.h"
#include "Connection.h"
#include "Detach.h"
#include "Log.h"
#include "SettingsStore.h"
#include "Statement.h"
#include "SubscriptionResults.h"

#include <algorithm>

namespace nodes {

namespace {
// The cast drops the remainder, so a delay of 90 seconds is logged as 1 minute.
QString minutesLine(std::chrono::milliseconds delay) {
    return QStringLiteral("next update in ") +
           QString::number(std::chrono::duration_cast<std::chrono::minutes>(delay).count()) +
           QStringLiteral(" minutes");
}

// The last update of the subscription updated least recently, in seconds; none without any.
std::optional<std::int64_t> oldestLastUpdate(db::Connection& connection) {
    db::Statement query =
        connection.prepare(QStringLiteral("SELECT last_update FROM subscriptions ORDER BY last_update ASC LIMIT 1"));
    if (!query.step()) return std::nullopt;
    return query.columnInt(0);
}
} // namespace

struct SubscriptionAutoUpdater::Listeners {
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, std::function<void()>> byId;
};

SubscriptionAutoUpdater::SubscriptionAutoUpdater(SubscriptionAutoUpdaterServices services)
    : m_services(services),
      m_requests(services.api, services.repository, services.results, [this] { notifySubscriptionsChanged(); }),
      m_listeners(std::make_shared<Listeners>()) {}

SubscriptionAutoUpdater::~SubscriptionAutoUpdater() = default;

void SubscriptionAutoUpdater::followTunnel(const engine::ReplayStream<core::CoreStatusEvent>& statuses,
                                           std::function<core::YxStatus()> status) {
    // Set before subscribing, because the current status may arrive during subscribe and
    // startIfIdle then asks m_status.
    m_status = std::move(status);
    m_statusSubscription =
        statuses.subscribe([this](const core::CoreStatusEvent& event) { onTunnelStatus(event.status); });
}

void SubscriptionAutoUpdater::onTunnelStatus(core::YxStatus status) {
    // Any other status leaves a held timer alone; if it runs out in such a state, expire drops it.
    if (status == core::YxStatus::connected) cancelTimer();
    else if (status == core::YxStatus::disconnected) startIfIdle();
}

bool SubscriptionAutoUpdater::mayRunAutomatically() const {
    // m_status is empty until followTunnel has run, which keeps automatic updates off until then.
    return m_status && m_status() == core::YxStatus::disconnected && m_services.settings.autoUpdate();
}

// A stored interval of zero or less would fire without pause; the stored value stays as it is.
std::chrono::minutes SubscriptionAutoUpdater::timerInterval() const {
    // A stored 5 gives 10 minutes, a stored 60 stays 60.
    return std::chrono::minutes(std::max(m_services.settings.updateInterval(), kMinimumIntervalMinutes));
}

// Held at once, before anything is awaited, so a second start or a cancel sees it.
std::uint64_t SubscriptionAutoUpdater::hold(Timer timer) {
    m_timer = timer;
    return ++m_generation;
}

void SubscriptionAutoUpdater::startIfIdle() {
    // A held timer of either kind blocks a second one, so repeated disconnects don't push the due
    // time back.
    if (m_timer != Timer::none || !mayRunAutomatically()) return;
    engine::detach(scheduleNextUpdate(hold(Timer::oneShot)), QStringLiteral("scheduleNextUpdate"));
}

void SubscriptionAutoUpdater::cancelTimer() {
    m_timer = Timer::none;
    // Raising the number is what disarms the sleeper; setting the timer to none alone would still
    // let it expire.
    ++m_generation;
}

void SubscriptionAutoUpdater::rescheduleIfHeld() {
    if (m_timer == Timer::none) return;
    // The timer must be dropped first, or startIfIdle would see it and return. A periodic timer is
    // thus replaced by a one-shot one, reckoned from the stored update times; if automatic updates
    // may not run, none is held.
    cancelTimer();
    startIfIdle();
}

QCoro::Task<> SubscriptionAutoUpdater::scheduleNextUpdate(std::uint64_t generation) {
    const std::weak_ptr<int> life = m_life;
    const auto read = [](db::Connection& connection) { return oldestLastUpdate(connection); };
    std::optional<std::int64_t> oldest;
    std::optional<QString> error;
    try {
        oldest = co_await m_services.database.run(read);
    } catch (const std::exception& failure) {
        error = engine::errorText(failure);
    }
    // During the read the updater may have gone, or the timer been cancelled or replaced; the
    // error of an outdated read is dropped too.
    if (life.expired() || generation != m_generation) co_return;
    if (error) {
        // Held no longer, so the next disconnect or switch tries again.
        engine::reportError(QStringLiteral("scheduleNextUpdate error"), *error);
        cancelTimer();
        co_return;
    }
    const QDateTime now = m_services.clock.now();
    // Without any subscription the interval counts from now.
    const QDateTime base = oldest ? QDateTime::fromSecsSinceEpoch(*oldest) : now;
    const QDateTime due = base.addSecs(std::chrono::duration_cast<std::chrono::seconds>(timerInterval()).count());
    // With an interval of 60 minutes and the oldest update 45 minutes ago, the delay is 15
    // minutes. If it was 90 minutes ago, the due time has passed and the delay is 0 rather than
    // negative.
    const std::chrono::milliseconds delay(std::max<qint64>(0, now.msecsTo(due)));
    engine::logDebug(minutesLine(delay));
    co_await m_services.clock.sleep(delay);
    // Checked here because expire reads members before its first wait; the generation is left for
    // expire to compare.
    if (life.expired()) co_return;
    co_await expire(generation);
}

QCoro::Task<> SubscriptionAutoUpdater::runPeriodic(std::uint64_t generation, std::chrono::minutes period) {
    const std::weak_ptr<int> life = m_life;
    co_await m_services.clock.sleep(period);
    if (life.expired()) co_return;
    co_await expire(generation);
}

// The tunnel or the switch may have changed while the timer ran: look again before asking.
QCoro::Task<> SubscriptionAutoUpdater::expire(std::uint64_t generation) {
    if (generation != m_generation) co_return;
    if (!mayRunAutomatically()) {
        // A timer left held here would make startIfIdle return at the next disconnect, and no
        // further update would be scheduled.
        cancelTimer();
        co_return;
    }
    co_await updateAllSubscriptions();
}

QCoro::Task<> SubscriptionAutoUpdater::updateAllSubscriptions() {
    const std::weak_ptr<int> life = m_life;
    engine::logDebug(QStringLiteral("update subscriptions"));
    std::optional<QString> error;
    try {
        co_await runSubscriptionUpdate(true, 0);
    } catch (const std::exception& failure) {
        error = engine::errorText(failure);
    }
    // Comes before the error is handled, since reporting to the user needs m_services.
    if (life.expired()) co_return;
    if (error) {
        engine::logDebug(QStringLiteral("update subscirptions failed: ") + *error);
        engine::reportError(QStringLiteral("Failed to update subscription"), *error);
        // Without localizations no message is shown, but the error has been reported by then.
        if (const auto texts = m_services.results.localizations())
            m_services.results.showMessage(subscriptionFailedText(*error, *texts));
    }
    // After a manual update this also disarms the timer held before it, which would otherwise ask
    // again on the old schedule. A failed update passes here too, so the next try comes a full
    // interval later.
    cancelTimer();
    // A manual update while connected or with automatic updates off starts no schedule.
    if (!mayRunAutomatically()) co_return;
    const std::chrono::minutes period = timerInterval();
    engine::logDebug(minutesLine(period));
    engine::detach(runPeriodic(hold(Timer::periodic), period), QStringLiteral("updateAllSubscriptions"));
}

QCoro::Task<> SubscriptionAutoUpdater::updateOneSubscription(std::int64_t id) {
    co_await runSubscriptionUpdate(false, id);
}

QCoro::Task<> SubscriptionAutoUpdater::runSubscriptionUpdate(bool all, std::int64_t id) {
    // Lives until the request ends, also when it throws, and exists only for an update of all.
    std::optional<UpdateOfAllRunning> running;
    if (all) running.emplace(*this);
    co_await m_requests.run(all, id);
}

engine::Subscription SubscriptionAutoUpdater::listen(std::function<void()> listener) {
    const std::uint64_t id = ++m_listeners->nextId;
    m_listeners->byId.emplace(id, std::move(listener));
    // Held weakly, so a subscription ended after the updater has gone does nothing.
    std::weak_ptr<Listeners> weak = m_listeners;
    return engine::Subscription([weak, id] {
        if (auto listeners = weak.lock()) listeners->byId.erase(id);
    });
}

void SubscriptionAutoUpdater::notifySubscriptionsChanged() {
    // A listener may end its own subscription while it runs.
    std::vector<std::function<void()>> listeners;
    // Works on copies, so a listener removed by an earlier one in this round is still called once.
    for (const auto& entry : m_listeners->byId) listeners.push_back(entry.second);
    for (const auto& listener : listeners) listener();
    m_services.database.propagateTableUpdates({{QStringLiteral("subscriptions"), db::UpdateKind::Any}});
}

} // namespace nodes
