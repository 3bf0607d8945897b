#pragma once

#include "RealitySecurityForm.h"
#include "TlsSecurityForm.h"
#include "TransportSubForm.h"

#include "x/handler.pb.h"

#include <QList>
#include <QString>

#include <memory>

namespace nodes {

class GrpcTransportForm;
class HttpUpgradeTransportForm;
class KcpTransportForm;
class SplitHttpTransportForm;
class TcpTransportForm;
class WebsocketTransportForm;

// The stream section of the node form: the transport with its sub-form, and the security. The
// message is built onto a copy of the stored one, so what the form does not show (the socket
// options, a stored HTTP or QUIC transport while no other is chosen) is saved unchanged.
// Field keys: the transport's name ("kcp", "websocket", "httpupgrade", "splithttp") or "tls" or
// "reality", then "." and that part's keys.
class ProtocolForm final {
public:
    using Transport = x::TransportConfig::ProtocolCase;

    // `initial` is null for a new node.
    explicit ProtocolForm(const x::TransportConfig* initial);
    ~ProtocolForm();
    ProtocolForm(const ProtocolForm&) = delete;
    ProtocolForm& operator=(const ProtocolForm&) = delete;

    // The entries of the transport dropdown in order, the empty one (PROTOCOL_NOT_SET) last;
    // a stored HTTP or QUIC transport comes after it, shown by name and read-only.
    QList<Transport> transportChoices() const;
    Transport transport() const { return m_transport; }
    bool selectTransport(Transport transport);
    bool isTransportReadOnly() const;

    // The sub-form on screen, or null when another (or none) is chosen. Choosing a transport
    // again starts its sub-form from the stored message again.
    TcpTransportForm* tcp();
    KcpTransportForm* kcp();
    WebsocketTransportForm* websocket();
    GrpcTransportForm* grpc();
    HttpUpgradeTransportForm* httpUpgrade();
    SplitHttpTransportForm* splitHttp();

    // The security forms edit messages of this form, which survive switching back and forth.
    StreamSecurity security() const { return m_security; }
    void selectSecurity(StreamSecurity security) { m_security = security; }
    TlsSecurityForm* tls() { return m_security == StreamSecurity::tls ? &m_tlsForm : nullptr; }
    RealitySecurityForm* reality() { return m_security == StreamSecurity::reality ? &m_realityForm : nullptr; }

    FieldErrors validate(const settings::AppLocalizations& texts);
    x::TransportConfig buildTransportConfig() const;

private:
    void openTransportForm();

    x::TransportConfig m_initial;
    bool m_hasInitial;
    Transport m_transport;
    std::unique_ptr<TransportSubForm> m_transportForm;
    StreamSecurity m_security;
    x::tls::TlsConfig m_tls;
    x::transport::security::reality::RealityConfig m_reality;
    TlsSecurityForm m_tlsForm;
    RealitySecurityForm m_realityForm;
};

// The dropdown labels: "RAW", "KCP", "WebSocket", "gRPC", "HTTPUpgrade", "SplitHTTP", and
// "HTTP", "QUIC" for the read-only ones; empty for none.
QString transportLabel(ProtocolForm::Transport transport);
// "TLS", "Reality", empty for none.
QString securityLabel(StreamSecurity security);

} // namespace nodes
