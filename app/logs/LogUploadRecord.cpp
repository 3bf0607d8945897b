/*
 * Builds the pieces of a log upload: the JSON body, its signature and the request message that
 * carries both. The JSON must be final before signLogPayload runs, and the same text must then go
 * to buildLogUploadRequest, since the signature is computed from its opening characters. The
 * platform and device helpers produce strings and keep no state.
 */
#include "LogUploadRecord.h"

#include "DeviceInformation.h"
#include "x/api/api.pb.h"

#include <QMessageAuthenticationCode>

#include <nlohmann/json.hpp>

namespace logs {
namespace {

constexpr qsizetype kSignedUnits = 1024;

std::string utf8(const QString& text) { return text.toStdString(); }

// Invalid UTF-8 is replaced with U+FFFD instead of making dump throw.
QString dumped(const nlohmann::ordered_json& json) {
    // Compact, and only what JSON requires is escaped.
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

// ordered_json keeps the members in the order they are set here. That order decides which of them
// fall within the signed opening part, so moving one changes the signature.
QString logUploadJson(const LogUploadPayload& payload) {
    nlohmann::ordered_json json;
    json["version"] = utf8(payload.version);
    json["platform"] = utf8(payload.platform);
    json["buildNumber"] = utf8(payload.buildNumber);
    json[kAppLogMember] = utf8(payload.appLog);
    json["tunnelLog"] = utf8(payload.tunnelLog);
    json["deviceInfo"] = utf8(payload.deviceInfo);
    // The member is written even without a reason, as null, so the set of members stays the same.
    if (payload.reason)
        json["reason"] = utf8(*payload.reason);
    else
        json["reason"] = nullptr;
    return dumped(json);
}

QString sanitizePlatformName(const QString& name) {
    QString out;
    bool inSpace = false;
    for (const QChar c : name) {
        // Dropped before the space test, so it does not end a run of spaces: "a é b" gives "a_b".
        // A dropped ASCII sign does end it: "a # b" gives "a__b".
        if (c.unicode() > 127)
            continue;
        if (c.isSpace()) {
            if (!inSpace)
                out += QLatin1Char('_');
            inSpace = true;
            continue;
        }
        inSpace = false;
        const char a = char(c.unicode());
        if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9') || a == '_' || a == '-' ||
            a == '.')
            out += c;
    }
    return out.trimmed();
}

QString sanitizedPlatformName() {
#if defined(Q_OS_WIN)
    return sanitizePlatformName(QStringLiteral("windows"));
#elif defined(Q_OS_MACOS)
    return sanitizePlatformName(QStringLiteral("macos"));
#else
    return sanitizePlatformName(QStringLiteral("linux"));
#endif
}

QString windowsDeviceInfoMap(const platform::DeviceInformation& device) {
    const std::optional<platform::WindowsDeviceInfo> info = device.windowsInfo();
    // No Windows information gives an empty string, not an empty JSON object.
    if (!info)
        return {};
    nlohmann::ordered_json json;
    json["majorVersion"] = info->majorVersion;
    json["platformId"] = info->platformId;
    json["productType"] = info->productType;
    json["productName"] = utf8(info->productName);
    return dumped(json);
}

QString signLogPayload(const QString& json, const QByteArray& key) {
    // Counts UTF-16 units, not bytes. A character stored as two units at indexes 1023 and 1024 is
    // cut in half, and its first half is replaced below before the text becomes UTF-8. A shorter
    // JSON is signed whole.
    QString prefix = json.left(kSignedUnits);
    // Qt does not write U+FFFD for a lone first half at the end; the collection service expects it.
    if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
        prefix.back() = QChar(QChar::ReplacementCharacter);
    const QByteArray signedPart = prefix.toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(signedPart, key, QCryptographicHash::Sha256).toHex());
}

// The hex signature travels in the secret field; the key that made it is not part of the message.
x::api::UploadLogRequest buildLogUploadRequest(const QString& json, const QByteArray& caCertificate,
                                               const QString& signature, const QString& version,
                                               const QString& url) {
    x::api::UploadLogRequest request;
    request.set_body(utf8(json));
    request.set_version(utf8(version));
    request.set_secret(utf8(signature));
    request.set_ca(caCertificate.toStdString());
    request.set_url(utf8(url));
    return request;
}

} // namespace logs
