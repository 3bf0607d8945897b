#pragma once

#include "FieldErrors.h"

#include <QString>

namespace settings {
class AppLocalizations;
}
namespace x::tls {
class TlsConfig;
}

namespace nodes {

// The TLS part of the node form. It edits its host's TlsConfig in place: switches write at once,
// texts when a validation passes them. Fields the form does not show, Root CAs other than the one
// shown, certificates given by path and pins after the first stay as stored.
// Field keys: "serverName", "nextProtocol", "rootCa", "sha256", "fingerprint".
class TlsSecurityForm final {
public:
    TlsSecurityForm(x::tls::TlsConfig& message, bool showsNextProtocol);
    TlsSecurityForm(const TlsSecurityForm&) = delete;
    TlsSecurityForm& operator=(const TlsSecurityForm&) = delete;

    bool showsNextProtocol() const { return m_showsNextProtocol; }

    const QString& serverName() const { return m_serverName; }
    void setServerName(QString text) { m_serverName = std::move(text); }
    const QString& nextProtocol() const { return m_nextProtocol; }
    void setNextProtocol(QString text) { m_nextProtocol = std::move(text); }
    const QString& fingerprint() const { return m_fingerprint; }
    void setFingerprint(QString text) { m_fingerprint = std::move(text); }
    const QString& sha256() const { return m_sha256; }
    void setSha256(QString text) { m_sha256 = std::move(text); }

    // A stored certificate that is not UTF-8 text is not shown: the field is read-only with a
    // note and the bytes are kept. Setting a text (empty clears it) replaces them.
    const QString& rootCa() const { return m_rootCa; }
    void setRootCa(QString text);
    bool isRootCaBinary() const { return m_isRootCaBinary; }
    QString rootCaNote(const settings::AppLocalizations& texts) const;

    bool allowsInsecure() const;
    void setAllowInsecure(bool on);

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    void writeRootCa();
    void writeSha256(const QString& text);

    x::tls::TlsConfig& m_message;
    bool m_showsNextProtocol;
    QString m_serverName;
    QString m_nextProtocol;
    QString m_rootCa;
    bool m_isRootCaBinary = false;
    int m_rootCaIndex = -1;   // the entry the field edits; -1 once removed or before one is added
    QString m_sha256;
    int m_pinIndex = -1;
    QString m_fingerprint;
};

} // namespace nodes
