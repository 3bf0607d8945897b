#include "Clock.h"

#include <QCoroTimer>

namespace engine {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::chrono::milliseconds SystemClock::monotonic() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

} // namespace engine
