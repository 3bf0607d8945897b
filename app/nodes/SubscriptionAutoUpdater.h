#pragma once

#include "CoreEventSinks.h"
#include "Stream.h"
#include "SubscriptionRequests.h"
#include "SubscriptionSchedule.h"
#include "SubscriptionUpdater.h"
#include "YxStatus.h"

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace core {
class XApiClient;
}
namespace db {
class AppDatabase;
class OutboundRepository;
} // namespace db
namespace engine {
class Clock;
}
namespace settings {
class SettingsStore;
}

namespace nodes {

class SubscriptionResults;

struct SubscriptionAutoUpdaterServices {
    core::XApiClient& api;
    db::AppDatabase& database;
    db::OutboundRepository& repository;
    settings::SettingsStore& settings;
    engine::Clock& clock;
    SubscriptionResults& results;
};

// The one object that asks the core to update subscriptions: on request, and on its own timer
// while the tunnel is disconnected and automatic updates are on (the running core updates them
// itself). The first automatic update falls due an interval after the least recently updated
// subscription's last update, later ones an interval after the previous one. UI thread only.
class SubscriptionAutoUpdater final : public SubscriptionUpdater,
                                      public core::SubscriptionUpdates,
                                      public SubscriptionSchedule {
public:
    enum class Timer { none, oneShot, periodic };
    // The shortest interval the timer runs at, whatever the preferences say.
    static constexpr int kMinimumIntervalMinutes = 10;

    explicit SubscriptionAutoUpdater(SubscriptionAutoUpdaterServices services);
    ~SubscriptionAutoUpdater() override;
    SubscriptionAutoUpdater(const SubscriptionAutoUpdater&) = delete;
    SubscriptionAutoUpdater& operator=(const SubscriptionAutoUpdater&) = delete;

    // Follows the tunnel from now on: its current status, then each change. Until then nothing
    // is scheduled. status answers the tunnel's status at the moment it is asked.
    void followTunnel(const engine::ReplayStream<core::CoreStatusEvent>& statuses, std::function<core::YxStatus()> status);

    // Schedules the next update when no timer is held, automatic updates are on and the tunnel
    // is disconnected; otherwise nothing.
    void startIfIdle() override;
    void cancelTimer() override;
    // After a change of the interval: a held timer is replaced by one scheduled anew.
    void rescheduleIfHeld() override;
    Timer timer() const { return m_timer; }

    // Updates all subscriptions now; a failure is shown and reported, never thrown. Afterwards
    // the periodic timer runs when automatic updates may, else no timer is held.
    QCoro::Task<> updateAllSubscriptions() override;
    QCoro::Task<> updateOneSubscription(std::int64_t id) override;
    // One request; fails with the request's error.
    QCoro::Task<> runSubscriptionUpdate(bool all, std::int64_t id);

    [[nodiscard]] engine::Subscription listen(std::function<void()> listener) override;
    // Tells the listeners, then every live query over the subscriptions runs again.
    void notifySubscriptionsChanged() override;

private:
    struct Listeners;

    void onTunnelStatus(core::YxStatus status);
    bool mayRunAutomatically() const;
    std::chrono::minutes timerInterval() const;
    std::uint64_t hold(Timer timer);
    QCoro::Task<> scheduleNextUpdate(std::uint64_t generation);
    QCoro::Task<> runPeriodic(std::uint64_t generation, std::chrono::minutes period);
    QCoro::Task<> expire(std::uint64_t generation);

    SubscriptionAutoUpdaterServices m_services;
    SubscriptionRequests m_requests;
    std::function<core::YxStatus()> m_status;
    engine::Subscription m_statusSubscription;
    Timer m_timer = Timer::none;
    // Each held timer has its own number; a sleeper whose number is no longer current does nothing.
    std::uint64_t m_generation = 0;
    std::shared_ptr<Listeners> m_listeners;
    // Sleepers and requests may resume after the updater went; they look here first.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace nodes
