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
        m_lateMs.push_back(std::max(0.0, elapsedMs - static_cast<double>(kPeriod.count())));
    });
}

void LoopLateness::start() {
    m_sinceTick.start();
    m_timer.start();
}

void LoopLateness::stop() { m_timer.stop(); }

double LoopLateness::percentileMs(double p) const {
    if (m_lateMs.empty()) return 0;
    std::vector<double> sorted = m_lateMs;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace bench
