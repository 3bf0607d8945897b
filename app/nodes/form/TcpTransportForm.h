/*
 * Declares the transport sub-form whose single editable value is a boolean, which reaches the
 * output only when build() or buildInto() is called.
 */
#pragma once

#include "TransportSubForm.h"

#include "x/transport/protocols/tcp/tcp.pb.h"

namespace nodes {

// RAW: the proxy-protocol switch; the header settings stay as stored.
class TcpTransportForm final : public TransportSubForm {
public:
    explicit TcpTransportForm(const x::transport::protocols::tcp::TcpConfig& initial);

    bool acceptsProxyProtocol() const { return m_acceptProxyProtocol; }
    void setAcceptProxyProtocol(bool on) { m_acceptProxyProtocol = on; }

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    x::transport::protocols::tcp::TcpConfig build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    // An own copy, so the message given to the constructor need not outlive the form.
    x::transport::protocols::tcp::TcpConfig m_initial;
    bool m_acceptProxyProtocol;
};

} // namespace nodes
