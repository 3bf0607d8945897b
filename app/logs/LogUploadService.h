#pragma once

#include "LogUploadRecord.h"
#include "PeriodicLogUpload.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Clock;
}
namespace platform {
class DeviceInformation;
}

namespace logs {

class LogUploadSender;

// The periodic upload of the application's and the core's log files while log sharing is on:
// once at start, then every 300 minutes. Packed files go only after the send succeeded.
class LogUploadService final : public logging::PeriodicLogUpload {
public:
    struct Dependencies {
        QString appLogsDirectory;
        QString tunnelLogsDirectory;
        LogUploadSender& sender;
        const platform::DeviceInformation& device;
        // Writes out and closes the file logger, and puts a fresh one in place.
        std::function<QCoro::Task<>()> flushFileLogger;
        std::function<QCoro::Task<>()> createFileLogger;
        engine::Clock& clock;
    };

    explicit LogUploadService(Dependencies deps);
    ~LogUploadService() override;
    LogUploadService(const LogUploadService&) = delete;
    LogUploadService& operator=(const LogUploadService&) = delete;

    void startPeriodicUpload() override;
    void stopPeriodicUpload() override;
    bool isPeriodicUploadRunning() const;

    // One collection and up to two sends; ignored while an upload runs.
    QCoro::Task<> uploadLogs();
    // The record to send, or nothing; a call while one collection runs answers nothing.
    QCoro::Task<std::optional<LogUploadPayload>> collectLogData();

    struct State;

private:
    std::shared_ptr<State> m_state;  // shared with running uploads, which may outlive the service
};

} // namespace logs
