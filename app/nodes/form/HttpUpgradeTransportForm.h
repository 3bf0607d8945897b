/*
 * Declares the HTTPUpgrade transport editor, which owns a WebSocket form and lets callers edit the
 * fields through it.
 */
#pragma once

#include "TransportSubForm.h"
#include "WebsocketTransportForm.h"

#include "x/transport/protocols/httpupgrade/httpupgrade.pb.h"

namespace nodes {

// HTTPUpgrade: the WebSocket settings of its `config`, with the same field keys.
class HttpUpgradeTransportForm final : public TransportSubForm {
public:
    explicit HttpUpgradeTransportForm(const x::transport::protocols::httpupgrade::HttpUpgradeConfig& initial);

    WebsocketTransportForm& websocket() { return m_websocket; }
    const WebsocketTransportForm& websocket() const { return m_websocket; }

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    x::transport::protocols::httpupgrade::HttpUpgradeConfig build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    // Kept after loading for two reasons: build() starts from it, and its has_config() tells a
    // config that was stored empty from one that was never stored.
    x::transport::protocols::httpupgrade::HttpUpgradeConfig m_initial;
    WebsocketTransportForm m_websocket;
};

} // namespace nodes
