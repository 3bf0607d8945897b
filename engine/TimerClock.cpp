/*
 * Gives coroutines the system's time and a sleep that a Qt timer ends. sleep() awaits a
 * SleepAwaiter, which hands the suspended coroutine to the Timers object; timerEvent(), or
 * endAll() when the clock is destroyed, takes the entry out and resumes the coroutine.
 */
#include "TimerClock.h"

#include <QObject>
#include <QTimerEvent>

#include <coroutine>
#include <utility>
#include <vector>

namespace engine {

// The sleepers' timers on one object, so that a timer ends without deleting anything inside
// its own event.
class TimerClock::Timers final : public QObject {
public:
    bool isEnding() const { return m_ending; }

    void add(std::chrono::milliseconds duration, std::coroutine_handle<> sleeper) {
        m_sleepers.emplace_back(startTimer(duration, Qt::PreciseTimer), sleeper);
    }

    // In start order; whatever a sleeper does next runs before the next one resumes.
    void endAll() {
        // Set before the first resume, so a sleeper that sleeps again passes await_ready() at once
        // instead of adding to the list being drained.
        m_ending = true;
        while (!m_sleepers.empty()) {
            const auto [timerId, sleeper] = m_sleepers.front();
            m_sleepers.erase(m_sleepers.begin());
            killTimer(timerId);
            sleeper.resume();
        }
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        for (auto it = m_sleepers.begin(); it != m_sleepers.end(); ++it) {
            if (it->first != event->timerId()) continue;
            const std::coroutine_handle<> sleeper = it->second;
            // The entry goes before the resume, since the resumed coroutine may sleep again and
            // add() would then change the vector under the iterator.
            m_sleepers.erase(it);
            // QObject timers repeat until killed, so each is stopped at its first event.
            killTimer(event->timerId());
            sleeper.resume();
            return;
        }
    }

private:
    bool m_ending = false;
    std::vector<std::pair<int, std::coroutine_handle<>>> m_sleepers;  // timer id and sleeper
};

struct TimerClock::SleepAwaiter {
    Timers& timers;
    std::chrono::milliseconds duration;
    bool await_ready() const noexcept { return duration.count() <= 0 || timers.isEnding(); }
    void await_suspend(std::coroutine_handle<> sleeper) { timers.add(duration, sleeper); }
    void await_resume() const noexcept {}
};

TimerClock::TimerClock() : m_timers(std::make_unique<Timers>()) {}

TimerClock::~TimerClock() { m_timers->endAll(); }

QDateTime TimerClock::now() const { return QDateTime::currentDateTime(); }

std::chrono::milliseconds TimerClock::monotonic() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<> TimerClock::sleep(std::chrono::milliseconds duration) {
    SleepAwaiter awaiter{*m_timers, duration};
    co_await awaiter;
}

} // namespace engine
