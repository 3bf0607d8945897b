#pragma once

#include <string_view>

namespace x {
class OutboundHandlerConfig;
}

namespace core_api {

// The protocol of a node, told by the whole type URL of its packed client configuration.
enum class ProtocolKind { Vmess, Trojan, Vless, Shadowsocks, Socks, Hysteria2, Direct, Unknown };

// Exact comparison with the URLs that pack() writes; a URL with another prefix, or naming any
// other type, is Unknown.
ProtocolKind protocolKindOfTypeUrl(std::string_view typeUrl);
ProtocolKind protocolKindOf(const x::OutboundHandlerConfig& outbound);

// "vmess", "trojan", "vless", "shadowsocks", "socks", "hysteria2", "direct", "unknown".
std::string_view protocolKindName(ProtocolKind kind);

} // namespace core_api
