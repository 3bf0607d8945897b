#pragma once

#include "FieldErrors.h"

#include <QString>

namespace settings {
class AppLocalizations;
}
namespace x::transport::security::reality {
class RealityConfig;
}

namespace nodes {

// The REALITY part of the node form. It edits its host's RealityConfig in place when a
// validation passes its texts; the fields it does not show stay as stored.
// Field keys: "serverName", "fingerprint", "publicKey", "shortId", "spiderX".
class RealitySecurityForm final {
public:
    explicit RealitySecurityForm(x::transport::security::reality::RealityConfig& message);
    RealitySecurityForm(const RealitySecurityForm&) = delete;
    RealitySecurityForm& operator=(const RealitySecurityForm&) = delete;

    const QString& serverName() const { return m_serverName; }
    void setServerName(QString text) { m_serverName = std::move(text); }
    const QString& fingerprint() const { return m_fingerprint; }
    void setFingerprint(QString text) { m_fingerprint = std::move(text); }
    const QString& publicKey() const { return m_publicKey; }
    void setPublicKey(QString text) { m_publicKey = std::move(text); }
    const QString& shortId() const { return m_shortId; }
    void setShortId(QString text) { m_shortId = std::move(text); }
    const QString& spiderX() const { return m_spiderX; }
    void setSpiderX(QString text) { m_spiderX = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    x::transport::security::reality::RealityConfig& m_message;
    QString m_serverName;
    QString m_fingerprint;
    QString m_publicKey;
    QString m_shortId;
    QString m_spiderX;
};

} // namespace nodes
