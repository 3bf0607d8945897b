#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {
class DeviceInformation;
}
namespace x::api {
class UploadLogRequest;
}

namespace logs {

// The member of the packed application log; the collection service expects this name.
inline constexpr const char* kAppLogMember = "appLog";

// The record one log upload sends: packed folders are URL-safe Base64 texts, or empty.
struct LogUploadPayload {
    QString version;
    QString platform;
    QString buildNumber;
    QString appLog;
    QString tunnelLog;
    QString deviceInfo;             // a JSON text of its own, or empty
    std::optional<QString> reason;  // null for the periodic upload
    bool operator==(const LogUploadPayload&) const = default;
};

// The record's compact JSON text: the seven members in a fixed order, non-ASCII kept as UTF-8.
QString logUploadJson(const LogUploadPayload& payload);

// The running system's name as the record carries it ("linux" here).
QString sanitizedPlatformName();
// Only ASCII letters, digits, "_", "-" and "."; white-space runs become "_".
QString sanitizePlatformName(const QString& name);

// The Windows version as a compact JSON text, or the empty text on other systems.
QString windowsDeviceInfoMap(const platform::DeviceInformation& device);

// HMAC-SHA256 in lower-case hex over the UTF-8 of the text's first 1024 UTF-16 units; a
// surrogate pair cut there leaves its first half, which UTF-8 writes as U+FFFD.
QString signLogPayload(const QString& json, const QByteArray& key);

x::api::UploadLogRequest buildLogUploadRequest(const QString& json, const QByteArray& caCertificate,
                                               const QString& signature, const QString& version,
                                               const QString& url);

} // namespace logs
