#pragma once

#include "Clock.h"

#include <coroutine>
#include <cstdint>
#include <map>
#include <utility>

namespace engine::testing {

// A clock that moves only when told. advance() resumes, in order of due time and then of
// sleeping, every sleeper whose time has come, at its own due time. As with the program's own
// clock, when it goes every sleeper still waiting resumes at once and a sleep asked for then does
// not wait, so no coroutine is left suspended at the end of a test.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override { return m_now; }
    std::chrono::milliseconds monotonic() const override { return m_monotonic; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

    void advance(std::chrono::milliseconds by);
    void setNow(QDateTime now) { m_now = std::move(now); }
    std::size_t sleeperCount() const { return m_sleepers.size(); }

private:
    struct SleepAwaiter {
        FakeClock& clock;
        std::chrono::milliseconds due;
        bool await_ready() const noexcept { return clock.m_ending || due <= clock.m_monotonic; }
        void await_suspend(std::coroutine_handle<> handle) {
            clock.m_sleepers.emplace(std::make_pair(due, clock.m_nextTicket++), handle);
        }
        void await_resume() const noexcept {}
    };

    bool m_ending = false;
    QDateTime m_now;
    std::chrono::milliseconds m_monotonic{0};
    std::uint64_t m_nextTicket = 0;
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::coroutine_handle<>> m_sleepers;
};

} // namespace engine::testing
