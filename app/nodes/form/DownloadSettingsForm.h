#pragma once

#include "RealitySecurityForm.h"
#include "SplitHttpTransportForm.h"
#include "TlsSecurityForm.h"
#include "TransportSubForm.h"

#include "x/tls/tls.pb.h"
#include "x/transport/protocols/splithttp/splithttp.pb.h"
#include "x/transport/security/reality/reality.pb.h"

#include <QString>

namespace nodes {

// XHTTP download settings: their own server, XHTTP part and security. The section counts as in
// use once an Address or a Port is typed; until then it is neither checked nor saved.
// Field keys: "port", "xhttp." and "tls." or "reality." followed by those parts' keys.
class DownloadSettingsForm final {
public:
    using Config = x::transport::protocols::splithttp::DownConfig;

    // `initial` is null when the node has no stored download settings.
    explicit DownloadSettingsForm(const Config* initial);
    DownloadSettingsForm(const DownloadSettingsForm&) = delete;
    DownloadSettingsForm& operator=(const DownloadSettingsForm&) = delete;

    const QString& address() const { return m_address; }
    void setAddress(QString text) { m_address = std::move(text); }
    const QString& port() const { return m_port; }
    void setPort(QString text) { m_port = std::move(text); }
    bool isInUse() const { return !m_address.isEmpty() || !m_port.isEmpty(); }

    SplitHttpTransportForm& xhttp() { return m_xhttp; }

    StreamSecurity security() const { return m_security; }
    void selectSecurity(StreamSecurity security) { m_security = security; }
    // The chosen security's form; null for the others.
    TlsSecurityForm* tls() { return m_security == StreamSecurity::tls ? &m_tlsForm : nullptr; }
    RealitySecurityForm* reality() { return m_security == StreamSecurity::reality ? &m_realityForm : nullptr; }

    FieldErrors validate(const settings::AppLocalizations& texts);
    Config build() const;

private:
    Config m_initial;
    bool m_hasInitial;
    QString m_address;
    QString m_port;
    SplitHttpTransportForm m_xhttp;
    StreamSecurity m_security;
    x::tls::TlsConfig m_tls;
    x::transport::security::reality::RealityConfig m_reality;
    TlsSecurityForm m_tlsForm;
    RealitySecurityForm m_realityForm;
};

} // namespace nodes
