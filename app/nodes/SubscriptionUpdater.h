#pragma once

#include "Stream.h"

#include <QCoroTask>

#include <cstdint>

namespace nodes {

// Asks the core to update subscriptions and shows the outcome to the user.
class SubscriptionUpdater {
public:
    virtual ~SubscriptionUpdater() = default;
    // Fails with the request's error; the outcome of a finished request is shown by the updater.
    virtual QCoro::Task<> updateOneSubscription(std::int64_t id) = 0;
    // Catches and reports its own failures.
    virtual QCoro::Task<> updateAllSubscriptions() = 0;

    // How many updates of all subscriptions run now, those the updater starts on its own too:
    // the page shows each, whoever asked.
    const engine::ReplayStream<int>& updatesOfAllRunning() const { return m_updatesOfAllRunning; }

protected:
    // Counts one update of all while it lives.
    class UpdateOfAllRunning {
    public:
        explicit UpdateOfAllRunning(SubscriptionUpdater& updater) : m_updater(updater) { m_updater.countUpdateOfAll(1); }
        ~UpdateOfAllRunning() { m_updater.countUpdateOfAll(-1); }
        UpdateOfAllRunning(const UpdateOfAllRunning&) = delete;
        UpdateOfAllRunning& operator=(const UpdateOfAllRunning&) = delete;

    private:
        SubscriptionUpdater& m_updater;
    };

private:
    void countUpdateOfAll(int change) {
        m_running += change;
        m_updatesOfAllRunning.push(m_running);
    }

    int m_running = 0;
    engine::ReplayStream<int> m_updatesOfAllRunning{0};
};

} // namespace nodes
