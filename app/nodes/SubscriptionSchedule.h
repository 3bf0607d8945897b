#pragma once

namespace nodes {

// The automatic updater's timer, as the subscriptions page's settings steer it.
class SubscriptionSchedule {
public:
    virtual ~SubscriptionSchedule() = default;
    // Schedules the next update unless a timer is held.
    virtual void startIfIdle() = 0;
    virtual void cancelTimer() = 0;
    // A held timer is replaced by one counted anew from the oldest last update; none stays none.
    virtual void rescheduleIfHeld() = 0;
};

} // namespace nodes
