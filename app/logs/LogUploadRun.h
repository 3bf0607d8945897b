#pragma once

#include "LogUploadRecord.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace engine {
class Clock;
}

namespace logs {

// One log upload: one collection, then up to two sends 30 seconds apart. A call that comes
// while an upload runs is ignored, so two uploads never pack the same folders at once.
class LogUploadRun {
public:
    struct Steps {
        // The record to send, or nothing when there are no logs; may throw AppError.
        std::function<QCoro::Task<std::optional<LogUploadPayload>>()> collect;
        // Throws AppError with the reason when the send fails.
        std::function<QCoro::Task<>(LogUploadPayload)> send;
        // After a send that worked: the packed files may go now.
        std::function<void()> sent;
    };

    LogUploadRun(Steps steps, engine::Clock& clock);

    QCoro::Task<> uploadLogs();
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<> upload();

    Steps m_steps;
    engine::Clock& m_clock;
    bool m_running = false;
};

} // namespace logs
