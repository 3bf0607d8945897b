/*
 * Wraps the WebSocket form around the nested config of an HTTPUpgrade message: checks are passed
 * straight to it, and build puts its result into a copy of the stored message.
 */
#include "HttpUpgradeTransportForm.h"

#include "x/handler.pb.h"

namespace nodes {

// For a node without a config, the getter gives protobuf's default message, so the WebSocket form
// starts from default values.
HttpUpgradeTransportForm::HttpUpgradeTransportForm(
    const x::transport::protocols::httpupgrade::HttpUpgradeConfig& initial)
    : m_initial(initial), m_websocket(initial.config()) {}

FieldErrors HttpUpgradeTransportForm::validate(const settings::AppLocalizations& texts) {
    return m_websocket.validate(texts);
}

x::transport::protocols::httpupgrade::HttpUpgradeConfig HttpUpgradeTransportForm::build() const {
    x::transport::protocols::httpupgrade::HttpUpgradeConfig built = m_initial;
    const auto websocket = m_websocket.build();
    // A node stored without settings stays without them while none are typed.
    if (m_initial.has_config() || websocket.ByteSizeLong() > 0) *built.mutable_config() = websocket;
    return built;
}

void HttpUpgradeTransportForm::buildInto(x::TransportConfig& transport) const {
    *transport.mutable_httpupgrade() = build();
}

} // namespace nodes
