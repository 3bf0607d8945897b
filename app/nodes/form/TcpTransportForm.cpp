/*
 * Keeps the stored TCP message beside one editable flag. build() copies that message and
 * overwrites only the flag, so the other fields pass through as stored; validation has nothing to
 * refuse and returns no errors.
 */
#include "TcpTransportForm.h"

#include "x/handler.pb.h"

namespace nodes {

TcpTransportForm::TcpTransportForm(const x::transport::protocols::tcp::TcpConfig& initial)
    : m_initial(initial), m_acceptProxyProtocol(initial.acceptproxyprotocol()) {}

FieldErrors TcpTransportForm::validate(const settings::AppLocalizations&) { return {}; }

x::transport::protocols::tcp::TcpConfig TcpTransportForm::build() const {
    x::transport::protocols::tcp::TcpConfig built = m_initial;
    built.set_acceptproxyprotocol(m_acceptProxyProtocol);
    return built;
}

void TcpTransportForm::buildInto(x::TransportConfig& transport) const { *transport.mutable_tcp() = build(); }

} // namespace nodes
