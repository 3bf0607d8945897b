#pragma once

#include <functional>
#include <memory>

namespace engine {
class Clock;
}

namespace account {

// Counts whole seconds down on the clock: the remaining time drops by one each second, and on
// the tick after it reached 0 the countdown ends (so 60 ends after 61 s). Stops when it goes.
class ResendCountdownModel {
public:
    ResendCountdownModel(engine::Clock& clock, int seconds, std::function<void(int remaining)> changed,
                         std::function<void()> ended);
    ~ResendCountdownModel();
    ResendCountdownModel(const ResendCountdownModel&) = delete;
    ResendCountdownModel& operator=(const ResendCountdownModel&) = delete;

    int remaining() const { return m_remaining; }

private:

    engine::Clock& m_clock;
    int m_remaining;
    std::function<void(int)> m_changed;
    std::function<void()> m_ended;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace account
