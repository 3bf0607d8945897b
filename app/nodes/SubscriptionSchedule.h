#pragma once

namespace nodes {

// The automatic updater's timer, as the subscriptions page's settings steer it.
class SubscriptionSchedule {
public:
    virtual ~SubscriptionSchedule() = default;
    virtual bool hasTimer() const = 0;
    // Schedules the next update unless a timer is held.
    virtual void startIfIdle() = 0;
    virtual void cancelTimer() = 0;
    // Sets the timer for the next due update, counted from the oldest last update.
    virtual void scheduleNextUpdate() = 0;
};

} // namespace nodes
