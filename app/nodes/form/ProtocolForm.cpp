/*
 * Edits a transport message through one sub-form for the chosen transport and two security forms.
 * Changing the transport replaces the sub-form, while the TLS and REALITY messages live as long as
 * this object. buildTransportConfig() starts from the initial message and overlays the current
 * choices. Call validate() first, since that is when a security form writes its texts into its
 * message.
 */
#include "ProtocolForm.h"

#include "GrpcTransportForm.h"
#include "HttpUpgradeTransportForm.h"
#include "KcpTransportForm.h"
#include "SplitHttpTransportForm.h"
#include "TcpTransportForm.h"
#include "WebsocketTransportForm.h"

namespace nodes {
namespace {

using Transport = ProtocolForm::Transport;
using T = x::TransportConfig;

// Maps the message's security oneof to the form's own enum; at most one member of a oneof can be
// set, so no priority is needed.
StreamSecurity securityOf(const x::TransportConfig& transport) {
    switch (transport.security_case()) {
    case T::kTls: return StreamSecurity::tls;
    case T::kReality: return StreamSecurity::reality;
    case T::SECURITY_NOT_SET: break;
    }
    return StreamSecurity::notSet;
}

// These two transports have no sub-form, so their stored content can be kept or replaced by
// another choice but not edited.
bool isReadOnly(Transport transport) { return transport == T::kHttp || transport == T::kQuic; }

// The prefix for error keys. It is empty for the cases without a sub-form, and validate() does not
// ask for those.
QString transportKey(Transport transport) {
    switch (transport) {
    case T::kTcp: return QStringLiteral("tcp");
    case T::kKcp: return QStringLiteral("kcp");
    case T::kWebsocket: return QStringLiteral("websocket");
    case T::kGrpc: return QStringLiteral("grpc");
    case T::kHttpupgrade: return QStringLiteral("httpupgrade");
    case T::kSplithttp: return QStringLiteral("splithttp");
    case T::kHttp:
    case T::kQuic:
    case T::PROTOCOL_NOT_SET: break;
    }
    return {};
}

} // namespace

// m_tls and m_reality are declared before the forms that refer to them, and that order must stay.
// The getters return a default message for the security that is not set, so each form can start
// even when the other kind, or none, is stored.
ProtocolForm::ProtocolForm(const x::TransportConfig* initial)
    : m_initial(initial != nullptr ? *initial : x::TransportConfig()), m_hasInitial(initial != nullptr),
      m_transport(m_initial.protocol_case()), m_security(securityOf(m_initial)), m_tls(m_initial.tls()),
      m_reality(m_initial.reality()), m_tlsForm(m_tls, true), m_realityForm(m_reality) {
    openTransportForm();
}

ProtocolForm::~ProtocolForm() = default;

QList<Transport> ProtocolForm::transportChoices() const {
    QList<Transport> choices{T::kTcp, T::kKcp, T::kWebsocket, T::kGrpc, T::kHttpupgrade, T::kSplithttp,
                             T::PROTOCOL_NOT_SET};
    // Offered according to the stored message, not the current choice, so a user who left a stored
    // QUIC transport can return to it.
    if (isReadOnly(m_initial.protocol_case())) choices << m_initial.protocol_case();
    return choices;
}

bool ProtocolForm::selectTransport(Transport transport) {
    // HTTP, for example, is refused on a node stored with TCP.
    if (!transportChoices().contains(transport)) return false;
    // Choosing the current transport again must not reopen its sub-form, or the typed texts would
    // be lost.
    if (transport == m_transport) return true;
    m_transport = transport;
    openTransportForm();
    return true;
}

bool ProtocolForm::isTransportReadOnly() const { return isReadOnly(m_transport); }

// Getters of a transport that is not stored return default messages, so a newly chosen one starts
// with default values.
void ProtocolForm::openTransportForm() {
    const auto* stored = m_hasInitial ? &m_initial : nullptr;
    switch (m_transport) {
    case T::kTcp: m_transportForm = std::make_unique<TcpTransportForm>(m_initial.tcp()); return;
    case T::kKcp: m_transportForm = std::make_unique<KcpTransportForm>(m_initial.kcp()); return;
    case T::kWebsocket: m_transportForm = std::make_unique<WebsocketTransportForm>(m_initial.websocket()); return;
    case T::kGrpc: m_transportForm = std::make_unique<GrpcTransportForm>(m_initial.grpc()); return;
    case T::kHttpupgrade:
        m_transportForm = std::make_unique<HttpUpgradeTransportForm>(m_initial.httpupgrade());
        return;
    case T::kSplithttp:
        // This sub-form alone is told whether a stored message exists: null means a new node,
        // while a stored node with another transport passes a default message.
        m_transportForm =
            std::make_unique<SplitHttpTransportForm>(stored != nullptr ? &stored->splithttp() : nullptr, false);
        return;
    case T::kHttp:
    case T::kQuic:
    case T::PROTOCOL_NOT_SET: break;
    }
    // buildTransportConfig() and validate() both take a null sub-form to mean that there is
    // nothing to edit.
    m_transportForm.reset();
}

// dynamic_cast gives null both for another sub-form type and for no sub-form, so these accessors
// need no check of m_transport.
TcpTransportForm* ProtocolForm::tcp() { return dynamic_cast<TcpTransportForm*>(m_transportForm.get()); }
KcpTransportForm* ProtocolForm::kcp() { return dynamic_cast<KcpTransportForm*>(m_transportForm.get()); }
WebsocketTransportForm* ProtocolForm::websocket() {
    return dynamic_cast<WebsocketTransportForm*>(m_transportForm.get());
}
GrpcTransportForm* ProtocolForm::grpc() { return dynamic_cast<GrpcTransportForm*>(m_transportForm.get()); }
HttpUpgradeTransportForm* ProtocolForm::httpUpgrade() {
    return dynamic_cast<HttpUpgradeTransportForm*>(m_transportForm.get());
}
SplitHttpTransportForm* ProtocolForm::splitHttp() {
    return dynamic_cast<SplitHttpTransportForm*>(m_transportForm.get());
}

FieldErrors ProtocolForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    if (m_transportForm) errors.addAll(transportKey(m_transport), m_transportForm->validate(texts));
    if (m_security == StreamSecurity::tls) errors.addAll(QStringLiteral("tls"), m_tlsForm.validate(texts));
    if (m_security == StreamSecurity::reality) errors.addAll(QStringLiteral("reality"), m_realityForm.validate(texts));
    return errors;
}

x::TransportConfig ProtocolForm::buildTransportConfig() const {
    x::TransportConfig built = m_initial;
    // The sub-form sets its own member of the protocol oneof, which drops the stored transport if
    // it was another. Without one, a read-only transport is already in the copy and stays
    // untouched, while the empty choice clears it: stored QUIC survives, but stored WebSocket with
    // none chosen is removed.
    if (m_transportForm) m_transportForm->buildInto(built);
    else if (!isReadOnly(m_transport)) built.clear_protocol();
    // TLS and REALITY share a oneof, so setting one removes the other from the copy.
    switch (m_security) {
    case StreamSecurity::tls: *built.mutable_tls() = m_tls; break;
    case StreamSecurity::reality: *built.mutable_reality() = m_reality; break;
    case StreamSecurity::notSet: built.clear_security(); break;
    }
    return built;
}

// Display text only, separate from the error keys: TCP is labelled "RAW" while its key stays
// "tcp".
QString transportLabel(ProtocolForm::Transport transport) {
    switch (transport) {
    case T::kTcp: return QStringLiteral("RAW");
    case T::kKcp: return QStringLiteral("KCP");
    case T::kWebsocket: return QStringLiteral("WebSocket");
    case T::kGrpc: return QStringLiteral("gRPC");
    case T::kHttpupgrade: return QStringLiteral("HTTPUpgrade");
    case T::kSplithttp: return QStringLiteral("SplitHTTP");
    case T::kHttp: return QStringLiteral("HTTP");
    case T::kQuic: return QStringLiteral("QUIC");
    case T::PROTOCOL_NOT_SET: break;
    }
    return {};
}

QString securityLabel(StreamSecurity security) {
    switch (security) {
    case StreamSecurity::tls: return QStringLiteral("TLS");
    case StreamSecurity::reality: return QStringLiteral("Reality");
    case StreamSecurity::notSet: break;
    }
    return {};
}

} // namespace nodes
