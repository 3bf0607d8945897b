#pragma once

#include "x/proxy/proxy.pb.h"

#include <QList>
#include <QString>

namespace google::protobuf {
class Any;
}

namespace nodes {

// The protocols of the node form, in the order of its dropdown.
enum class OutboundType { vmess, trojan, vless, shadowsocks, socks, hysteria2 };

QList<OutboundType> outboundTypes();
// "VMess", "Trojan", "VLESS", "Shadowsocks", "Socks", "Hysteria2".
QString outboundTypeLabel(OutboundType type);
// "vmess", "trojan", "vless", "shadowsocks", "socks", "hysteria2": the value names, also the
// field-key prefix of each protocol part.
QString outboundTypeName(OutboundType type);

// One protocol message per protocol, kept while the form is open so that switching the
// protocol back and forth keeps what was typed for each.
struct SlotMessages {
    x::proxy::VmessClientConfig vmess;
    x::proxy::TrojanClientConfig trojan;
    x::proxy::VlessClientConfig vless;
    x::proxy::ShadowsocksClientConfig shadowsocks;
    x::proxy::SocksClientConfig socks;
    x::proxy::Hysteria2ClientConfig hysteria2;
};

// The messages of a new node: VMess security AUTO, VLESS encryption "none", Hysteria2 with the
// QUIC defaults, fast open on, and empty TLS, bandwidth and obfuscation parts.
SlotMessages initialSlotMessages();

// Merges a stored protocol over its slot's initial message, so the zero values the stored
// bytes leave out read as the defaults. A stored Hysteria2 node keeps its fast-open choice
// and stays without the parts it was stored without. Throws engine::AppError, changing
// nothing, for a type URL none of the six messages takes ("unknown protocol: " and the URL) or
// bytes that do not parse.
OutboundType openStoredProtocol(SlotMessages& messages, const google::protobuf::Any& protocol);

// The slot's message packed with the standard type URL.
google::protobuf::Any packSlot(const SlotMessages& messages, OutboundType type);

} // namespace nodes
