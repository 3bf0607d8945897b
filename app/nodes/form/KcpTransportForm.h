#pragma once

#include "TransportSubForm.h"

#include "x/transport/protocols/kcp/kcp.pb.h"

#include <QString>

#include <array>

namespace nodes {

// KCP: six numbers, each empty while 0; congestion, header and seed stay as stored.
// Field keys: "mtu", "tti", "uplinkCapacity", "downlinkCapacity", "readBuffer", "writeBuffer".
class KcpTransportForm final : public TransportSubForm {
public:
    enum class Field { mtu, tti, uplinkCapacity, downlinkCapacity, readBuffer, writeBuffer };

    explicit KcpTransportForm(const x::transport::protocols::kcp::KcpConfig& initial);

    const QString& text(Field field) const { return m_texts[static_cast<std::size_t>(field)]; }
    void setText(Field field, QString text) { m_texts[static_cast<std::size_t>(field)] = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    x::transport::protocols::kcp::KcpConfig build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    x::transport::protocols::kcp::KcpConfig m_initial;
    std::array<QString, 6> m_texts;
};

} // namespace nodes
