/*
 * Collects one record and sends it, trying again after a pause when the send throws AppError. The
 * running flag spans collection, pauses and sends, so a second call returns at once without
 * waiting for the first. An AppError from either step ends as a log line and does not reach the
 * caller.
 */
#include "LogUploadRun.h"

#include "AppError.h"
#include "Clock.h"
#include "Log.h"

#include <chrono>

namespace logs {
namespace {
constexpr std::chrono::seconds kRetryPause{30};
constexpr int kAttempts = 2;
} // namespace

LogUploadRun::LogUploadRun(Steps steps, engine::Clock& clock) : m_steps(std::move(steps)), m_clock(clock) {}

QCoro::Task<> LogUploadRun::uploadLogs() {
    if (m_running)
        co_return;
    m_running = true;
    // The flag is cleared by a destructor, so it also falls when another exception type leaves
    // upload().
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{m_running};
    co_await upload();
}

QCoro::Task<> LogUploadRun::upload() {
    std::optional<LogUploadPayload> record;
    try {
        record = co_await m_steps.collect();
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("Error collecting log data: ") + e.text());
    }
    if (!record) {
        engine::logDebug(QStringLiteral("No logs"));
        co_return;
    }
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        QString failure;
        try {
            // The record is copied into the send, so a second attempt sends the same data without
            // a new collection.
            co_await m_steps.send(*record);
            if (m_steps.sent)
                m_steps.sent();
            co_return;
        } catch (const engine::AppError& e) {
            failure = e.text();
        }
        engine::logError(QStringLiteral("Upload attempt %1 failed: %2").arg(attempt).arg(failure));
        if (attempt < kAttempts)
            co_await m_clock.sleep(kRetryPause);
    }
}

} // namespace logs
