/*
 * Maps the type URL of an outbound's packed protocol settings to a ProtocolKind, and a kind to its
 * short name. The lookup scans one table, built on first use from the protobuf descriptors.
 */
#include "ProtocolKind.h"

#include "AnyPacking.h"

#include "x/handler.pb.h"
#include "x/proxy/proxy.pb.h"

#include <array>
#include <string>

namespace core_api {

namespace {

struct KindUrl {
    ProtocolKind kind;
    std::string url;
};

// Keep the size equal to the number of rows: a spare element would hold an empty URL with the
// first kind, Vmess, and so match an outbound that has no protocol set.
const std::array<KindUrl, 7>& kindUrls() {
    static const std::array<KindUrl, 7> urls{{
        {ProtocolKind::Vmess, typeUrlOf(*x::proxy::VmessClientConfig::descriptor())},
        {ProtocolKind::Trojan, typeUrlOf(*x::proxy::TrojanClientConfig::descriptor())},
        {ProtocolKind::Vless, typeUrlOf(*x::proxy::VlessClientConfig::descriptor())},
        {ProtocolKind::Shadowsocks, typeUrlOf(*x::proxy::ShadowsocksClientConfig::descriptor())},
        {ProtocolKind::Socks, typeUrlOf(*x::proxy::SocksClientConfig::descriptor())},
        {ProtocolKind::Hysteria2, typeUrlOf(*x::proxy::Hysteria2ClientConfig::descriptor())},
        {ProtocolKind::Direct, typeUrlOf(*x::proxy::FreedomConfig::descriptor())},
    }};
    return urls;
}

} // namespace

ProtocolKind protocolKindOfTypeUrl(std::string_view typeUrl) {
    for (const KindUrl& entry : kindUrls()) {
        if (entry.url == typeUrl) return entry.kind;
    }
    return ProtocolKind::Unknown;
}

ProtocolKind protocolKindOf(const x::OutboundHandlerConfig& outbound) {
    // An unset protocol reads as a default Any, whose empty URL matches no row and gives Unknown.
    return protocolKindOfTypeUrl(outbound.protocol().type_url());
}

std::string_view protocolKindName(ProtocolKind kind) {
    // Without a default label, compilers can warn when a new kind lacks a case.
    switch (kind) {
    case ProtocolKind::Vmess: return "vmess";
    case ProtocolKind::Trojan: return "trojan";
    case ProtocolKind::Vless: return "vless";
    case ProtocolKind::Shadowsocks: return "shadowsocks";
    case ProtocolKind::Socks: return "socks";
    case ProtocolKind::Hysteria2: return "hysteria2";
    case ProtocolKind::Direct: return "direct";
    case ProtocolKind::Unknown: break;
    }
    return "unknown";
}

} // namespace core_api
