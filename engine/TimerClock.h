#pragma once

#include "Clock.h"

#include <memory>

namespace engine {

// The system's time for one run of the program, with sleeps on timers of its own. When the clock
// goes, every sleeper still waiting resumes at once and a sleep asked for then does not wait, so
// no coroutine is left suspended on a timer that nobody will fire. A sleeper that may outlive its
// owner checks on waking that the owner is still there.
class TimerClock final : public Clock {
public:
    TimerClock();
    ~TimerClock() override;
    TimerClock(const TimerClock&) = delete;
    TimerClock& operator=(const TimerClock&) = delete;

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

private:
    class Timers;
    struct SleepAwaiter;

    std::unique_ptr<Timers> m_timers;
};

} // namespace engine
