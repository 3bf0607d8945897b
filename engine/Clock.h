#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

namespace engine {

// Time as the application sees it; injected so schedules can be tested with a fake.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time in the local time zone.
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary start, for stopwatches.
    virtual std::chrono::milliseconds monotonic() const = 0;
    // Resumes the caller on the UI loop once the duration has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};

} // namespace engine
