#include "FakeClock.h"

namespace engine::testing {

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

// In order of due time; the time stays where the test left it.
FakeClock::~FakeClock() {
    m_ending = true;
    while (!m_sleepers.empty()) m_sleepers.extract(m_sleepers.begin()).mapped().resume();
}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration) {
    co_await SleepAwaiter{*this, m_monotonic + duration};
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const auto target = m_monotonic + by;
    while (!m_sleepers.empty() && m_sleepers.begin()->first.first <= target) {
        auto node = m_sleepers.extract(m_sleepers.begin());
        const auto due = node.key().first;
        m_now = m_now.addMSecs((due - m_monotonic).count());
        m_monotonic = due;
        node.mapped().resume();
    }
    m_now = m_now.addMSecs((target - m_monotonic).count());
    m_monotonic = target;
}

} // namespace engine::testing
