/*
 * Runs one detached coroutine that sleeps a second at a time and then calls back into the model,
 * until the count runs out or the model is gone. The token is checked after each sleep and before
 * the tick, which uses the model's pointer.
 */
#include "ResendCountdownModel.h"

#include "Clock.h"
#include "Detach.h"

#include <chrono>

namespace account {

namespace {
QCoro::Task<> ticks(engine::Clock& clock, std::weak_ptr<int> life, std::function<bool()> tick) {
    while (true) {
        co_await clock.sleep(std::chrono::seconds(1));
        if (life.expired() || !tick()) co_return;
    }
}
} // namespace

ResendCountdownModel::ResendCountdownModel(engine::Clock& clock, int seconds, std::function<void(int)> changed,
                                           std::function<void()> ended)
    : m_clock(clock), m_remaining(seconds), m_changed(std::move(changed)), m_ended(std::move(ended)) {
    std::weak_ptr<int> life = m_life;
    // The loop holds only the weak token and a pointer it checks against it.
    engine::detach(ticks(m_clock, life,
                         [this] {
                             // Tested before the decrement: a start of 2 reports 1 and 0 and ends
                             // on the third tick, and a start of 0 ends on the first without a
                             // report.
                             if (m_remaining < 1) {
                                 if (m_ended) m_ended();
                                 return false;
                             }
                             --m_remaining;
                             if (m_changed) m_changed(m_remaining);
                             return true;
                         }),
                   QStringLiteral("ResendCountdown"));
}

ResendCountdownModel::~ResendCountdownModel() = default;

} // namespace account
