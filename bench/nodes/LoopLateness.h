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

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    std::vector<double> m_lateMs;
};

} // namespace bench
