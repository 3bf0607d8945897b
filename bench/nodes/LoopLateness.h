#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

// How late a 10 ms timer on the event loop fires while it ticks: the stalls a user of the window
// would feel. Ticks gather over every start-stop span until the probe goes.
class LoopLateness {
public:
    static constexpr std::chrono::milliseconds kPeriod{10};

    LoopLateness();
    LoopLateness(const LoopLateness&) = delete;
    LoopLateness& operator=(const LoopLateness&) = delete;

    void start();
    void stop();

    std::size_t ticks() const { return m_lateMs.size(); }
    // The lateness, in milliseconds, that the share p (0 to 1) of the ticks came within.
    double percentileMs(double p) const;
    // The longest stall of all, or of the ticks from `first` on (a ticks() taken earlier).
    double maxMs(std::size_t first = 0) const;
    // When the longest stall from `first` on ended, in ms since the start of its span.
    double maxAtMs(std::size_t first = 0) const;

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_sinceStart;
    std::vector<double> m_lateMs;
    std::vector<double> m_atMs;
};

} // namespace bench
