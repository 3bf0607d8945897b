#pragma once

#include "Rows.h"

#include <QString>

#include <string_view>

namespace x {
class OutboundHandlerConfig;
}

namespace nodes {

// The protocol of a packed protocol value as the user reads it: "VMess", "Trojan", "VLESS",
// "Shadowsocks", "Socks" or "Hysteria2". Never throws: any other type URL reads "Unknown"
// followed by the type name after its last "/" (a space between), so a node the core knows
// and we do not still shows.
QString protocolNameOf(std::string_view typeUrl);

// Protocol, first transport and security, e.g. "VLESS/Reality", "VMess/WS/TLS".
QString transportSummary(const x::OutboundHandlerConfig& outbound);

// The cells of a row. A chain joins its hops with "→". A row whose configuration holds neither
// a node nor a chain (unreadable or foreign) gives empty texts.
QString nodeAddressText(const db::OutboundHandler& row);
QString nodeProtocolText(const db::OutboundHandler& row);
QString nodeSniText(const db::OutboundHandler& row);
// The name a row is shown by: its tag, or for a node saved without one its address and port,
// so it never shows as an empty line.
QString nodeDisplayName(const db::OutboundHandler& row);

// True when the stored configuration holds neither a node nor a chain: such a row can be
// deleted but not edited.
bool isInvalidNode(const db::OutboundHandler& row);


} // namespace nodes
