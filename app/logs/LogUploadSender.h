#pragma once

#include "LogUploadRecord.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace engine {
class Clock;
}
namespace x::api {
class UploadLogRequest;
}

namespace logs {

// The core's API client as the log upload uses it.
class LogUploadApi {
public:
    virtual ~LogUploadApi() = default;
    virtual bool isReady() const = 0;
    // Fails with the RPC's error.
    virtual QCoro::Task<> uploadLog(x::api::UploadLogRequest request) = 0;
};

// Where and as what the records go: the collection service of the deployment and the package.
struct LogUploadTarget {
    QString url;
    QByteArray signingKey;  // empty: nothing is sent; never logged
    QByteArray caCertificate;
    QString version;
    QString buildNumber;
};

// Signs a record and hands it to the core, which sends it to the collection service.
class LogUploadSender {
public:
    LogUploadSender(LogUploadTarget target, LogUploadApi& api, engine::Clock& clock);

    bool hasSigningKey() const { return !m_target.signingKey.isEmpty(); }
    const LogUploadTarget& target() const { return m_target; }

    // One periodic upload at a time across services: the service made when sharing is switched
    // off and on again must not pack the files an older one is still sending.
    bool isUploadRunning() const { return m_uploadRunning; }
    void setUploadRunning(bool running) { m_uploadRunning = running; }

    // Throws AppError when there is no key, when the API client is not ready within 30 seconds,
    // or with the RPC's error.
    QCoro::Task<> sendLogUpload(LogUploadPayload record);

private:
    QCoro::Task<> waitForApi();

    LogUploadTarget m_target;
    LogUploadApi& m_api;
    engine::Clock& m_clock;
    bool m_uploadRunning = false;
};

// The one error line of an upload that has no key to sign with.
QString missingSigningKeyText();

} // namespace logs
