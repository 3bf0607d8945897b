/*
 * Turns a record into a signed request and gives it to the core's API client once that client is
 * ready. A missing key ends the send before anything is built or awaited. Failures leave as
 * exceptions, so the success line is logged only after uploadLog has finished.
 */
#include "LogUploadSender.h"

#include "AppError.h"
#include "Clock.h"
#include "Log.h"
#include "x/api/api.pb.h"

#include <chrono>

namespace logs {
namespace {
using namespace std::chrono_literals;

// An API server that never starts must not keep an upload (and its packed files) waiting.
constexpr std::chrono::milliseconds kApiWait = 30s;
constexpr std::chrono::milliseconds kApiPoll = 500ms;
} // namespace

QString missingSigningKeyText() {
    return QStringLiteral("Log upload is off: the deployment gives no signing key for the log collection service");
}

LogUploadSender::LogUploadSender(LogUploadTarget target, LogUploadApi& api, engine::Clock& clock)
    : m_target(std::move(target)), m_api(api), m_clock(clock) {}

QCoro::Task<> LogUploadSender::waitForApi() {
    std::chrono::milliseconds waited{0};
    while (!m_api.isReady()) {
        // Readiness is tested before the limit: after 60 pauses of 500 ms, waited is 30 s, and a
        // 61st test that still fails throws.
        if (waited >= kApiWait)
            throw engine::AppError(QStringLiteral("the core's API client did not start within 30 seconds"));
        co_await m_clock.sleep(kApiPoll);
        waited += kApiPoll;
    }
}

QCoro::Task<> LogUploadSender::sendLogUpload(LogUploadPayload record) {
    if (!hasSigningKey())
        throw engine::AppError(missingSigningKeyText());
    // The signature and the request must both be made from this same text, or they would not
    // match.
    const QString json = logUploadJson(record);
    const QString signature = signLogPayload(json, m_target.signingKey);
    x::api::UploadLogRequest request =
        buildLogUploadRequest(json, m_target.caCertificate, signature, m_target.version, m_target.url);
    co_await waitForApi();
    co_await m_api.uploadLog(std::move(request));
    engine::logInfo(QStringLiteral("Log upload successful"));
}

} // namespace logs
