/*
 * Records how late a periodic timer fires on its thread's event loop. Each tick appends its
 * lateness and its time since the start to two parallel vectors, which the queries read by index.
 */
#include "LoopLateness.h"

#include <algorithm>
#include <cmath>

namespace bench {

LoopLateness::LoopLateness() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPeriod);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        const double elapsedMs = static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6;
        m_sinceTick.restart();
        // Lateness counts from the previous tick, and an early tick counts as 0 rather than
        // negative.
        m_lateMs.push_back(std::max(0.0, elapsedMs - static_cast<double>(kPeriod.count())));
        m_atMs.push_back(static_cast<double>(m_sinceStart.nsecsElapsed()) / 1e6);
    });
}

void LoopLateness::start() {
    m_sinceTick.start();
    m_sinceStart.start();
    m_timer.start();
}

void LoopLateness::stop() { m_timer.stop(); }

double LoopLateness::percentileMs(double p) const {
    if (m_lateMs.empty()) return 0;
    std::vector<double> sorted = m_lateMs;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: with 5 samples and p = 0.5, ceil(2.5) = 3 picks the third smallest. The clamp
    // lets p = 0 give the smallest.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double LoopLateness::maxMs(std::size_t first) const {
    // Skipping every sample gives 0, the same as no lateness.
    if (first >= m_lateMs.size()) return 0;
    return *std::max_element(m_lateMs.begin() + static_cast<std::ptrdiff_t>(first), m_lateMs.end());
}

double LoopLateness::maxAtMs(std::size_t first) const {
    if (first >= m_lateMs.size()) return 0;
    const auto longest = std::max_element(m_lateMs.begin() + static_cast<std::ptrdiff_t>(first), m_lateMs.end());
    // The position of the longest lateness finds its time in m_atMs; among equals the earliest
    // wins.
    return m_atMs[static_cast<std::size_t>(longest - m_lateMs.begin())];
}

} // namespace bench
