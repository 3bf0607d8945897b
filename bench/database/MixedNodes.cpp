#include "NodeFixtures.h"

#include "AnyPacking.h"

#include "x/proxy/proxy.pb.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace bench {

namespace {

enum class NodeKind {
    vlessRealityRaw,
    vlessRealityXhttp,
    vlessTlsRaw,
    vlessTlsWebSocket,
    vlessTlsXhttp,
    vmess,
    shadowsocks,
    trojan,
    hysteria2,
};

// The mix in twentieths: eight VLESS, five VMess, three Shadowsocks, two Trojan, two Hysteria2.
constexpr std::array<NodeKind, 20> kKindSlots = {
    NodeKind::vlessRealityRaw, NodeKind::vlessRealityRaw, NodeKind::vlessRealityXhttp, NodeKind::vlessTlsRaw,
    NodeKind::vlessTlsWebSocket, NodeKind::vlessTlsWebSocket, NodeKind::vlessTlsXhttp, NodeKind::vlessTlsXhttp,
    NodeKind::vmess, NodeKind::vmess, NodeKind::vmess, NodeKind::vmess, NodeKind::vmess,
    NodeKind::shadowsocks, NodeKind::shadowsocks, NodeKind::shadowsocks,
    NodeKind::trojan, NodeKind::trojan,
    NodeKind::hysteria2, NodeKind::hysteria2,
};

constexpr std::array<const char*, 10> kCountries = {"JP", "HK", "SG", "US", "TW", "KR", "DE", "GB", "NL", "FR"};
constexpr std::array<const char*, 10> kPlaces = {"东京", "香港", "新加坡", "洛杉矶", "台北",
                                                 "首尔", "法兰克福", "伦敦", "阿姆斯特丹", "巴黎"};
constexpr std::array<const char*, 6> kEmoji = {"🇯🇵", "🇭🇰", "🚀", "⚡", "🔥", "🌐"};
constexpr std::array<const char*, 5> kTiers = {"高速", "专线 IPLC", "家宽", "解锁流媒体", "x2.0 倍率"};

using Random = std::mt19937;

int between(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

std::string uuid(Random& random) {
    std::array<std::uint32_t, 6> words{};
    for (std::uint32_t& word : words) word = static_cast<std::uint32_t>(random());
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%08x%04x", words[0], words[1] & 0xffff, words[2] & 0xfff,
                  words[3] & 0xfff, words[4], words[5] & 0xffff);
    return text;
}

template <std::size_t N>
QString pick(const std::array<const char*, N>& texts, Random& random) {
    return QString::fromUtf8(texts[static_cast<std::size_t>(between(random, 0, static_cast<int>(N) - 1))]);
}

QString mixedName(int i, Random& random) {
    const QString place = pick(kPlaces, random);
    if (i % 20 == 0) {
        // A remark some providers fill with their terms: exactly 200 characters, no emoji to split.
        QString name = place + QStringLiteral(" %1 ").arg(i);
        while (name.size() < 200) name += QStringLiteral("超长备注线路说明");
        return name.left(200);
    }
    const QString emoji = pick(kEmoji, random);
    const QString tier = pick(kTiers, random);
    const QString name = emoji + QLatin1Char(' ') + place + QLatin1Char(' ') + tier + QStringLiteral(" %1").arg(i);
    if (i % 250 == 7) return QStringLiteral("<b>") + name + QStringLiteral("</b> <img src=x>");
    return name;
}

std::string mixedAddress(int i) {
    if (i % 100 == 3) return "2001:db8::" + std::to_string(i % 10000);
    if (i % 3 == 0) return "node-" + std::to_string(i) + ".sub" + std::to_string(i % 7) + ".example.net";
    return "198.51." + std::to_string(i / 250 % 256) + "." + std::to_string(i % 250);
}

void setTls(x::TransportConfig& transport, const std::string& serverName) {
    auto* tls = transport.mutable_tls();
    tls->set_servername(serverName);
    tls->add_nextprotocol("h2");
    tls->add_nextprotocol("http/1.1");
}

void setReality(x::TransportConfig& transport, Random& random) {
    auto* reality = transport.mutable_reality();
    reality->set_servername("www.example.org");
    reality->set_fingerprint("chrome");
    std::string key(32, '\0');
    for (char& c : key) c = static_cast<char>(between(random, 0, 255));
    reality->set_publickey(key);
    reality->set_shortid(key.substr(0, 8));
}

void setWebSocket(x::TransportConfig& transport, const std::string& host) {
    auto* ws = transport.mutable_websocket();
    ws->set_host(host);
    ws->set_path("/ray?ed=2048");
}

void setXhttp(x::TransportConfig& transport, const std::string& host) {
    auto* xhttp = transport.mutable_splithttp();
    xhttp->set_host(host);
    xhttp->set_path("/xh");
    xhttp->set_mode("auto");
}

void setVless(x::OutboundHandlerConfig& outbound, Random& random, bool vision) {
    x::proxy::VlessClientConfig vless;
    vless.set_id(uuid(random));
    if (vision) vless.set_flow("xtls-rprx-vision");
    vless.set_encryption("none");
    *outbound.mutable_protocol() = core_api::pack(vless);
}

void fillProtocol(x::OutboundHandlerConfig& outbound, NodeKind kind, int i, Random& random) {
    const std::string sni = "edge" + std::to_string(i) + ".example.com";
    auto& transport = *outbound.mutable_transport();
    switch (kind) {
    case NodeKind::vlessRealityRaw:
        transport.mutable_tcp();
        setReality(transport, random);
        setVless(outbound, random, true);
        return;
    case NodeKind::vlessRealityXhttp:
        setXhttp(transport, sni);
        setReality(transport, random);
        setVless(outbound, random, false);
        return;
    case NodeKind::vlessTlsRaw:
        transport.mutable_tcp();
        setTls(transport, sni);
        setVless(outbound, random, true);
        return;
    case NodeKind::vlessTlsWebSocket:
        setWebSocket(transport, sni);
        setTls(transport, sni);
        setVless(outbound, random, false);
        return;
    case NodeKind::vlessTlsXhttp:
        setXhttp(transport, sni);
        setTls(transport, sni);
        setVless(outbound, random, false);
        return;
    case NodeKind::vmess: {
        setWebSocket(transport, sni);
        setTls(transport, sni);
        x::proxy::VmessClientConfig vmess;
        vmess.set_id(uuid(random));
        vmess.set_security(x::proxy::SecurityType_AUTO);
        *outbound.mutable_protocol() = core_api::pack(vmess);
        return;
    }
    case NodeKind::shadowsocks: {
        outbound.clear_transport();
        x::proxy::ShadowsocksClientConfig shadowsocks;
        shadowsocks.set_ciphertype(i % 2 ? x::proxy::ShadowsocksClientConfig::CHACHA20_POLY1305
                                         : x::proxy::ShadowsocksClientConfig::AES_256_GCM);
        shadowsocks.set_password(uuid(random));
        *outbound.mutable_protocol() = core_api::pack(shadowsocks);
        return;
    }
    case NodeKind::trojan: {
        transport.mutable_tcp();
        setTls(transport, sni);
        x::proxy::TrojanClientConfig trojan;
        trojan.set_password(uuid(random));
        *outbound.mutable_protocol() = core_api::pack(trojan);
        return;
    }
    case NodeKind::hysteria2: {
        outbound.clear_transport();
        outbound.set_port(0);
        auto* range = outbound.add_ports();
        range->set_from(20000);
        range->set_to(static_cast<std::uint32_t>(between(random, 30000, 50000)));
        if (i % 2) {
            auto* single = outbound.add_ports();
            single->set_from(443);
            single->set_to(443);
        }
        x::proxy::Hysteria2ClientConfig hysteria;
        hysteria.set_auth(uuid(random));
        hysteria.mutable_tlsconfig()->set_servername(sni);
        *outbound.mutable_protocol() = core_api::pack(hysteria);
        return;
    }
    }
}

} // namespace

std::vector<db::OutboundHandler> makeMixedNodes(int count) {
    Random random(20000);
    std::vector<NodeKind> kinds;
    kinds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) kinds.push_back(kKindSlots[static_cast<std::size_t>(i) % kKindSlots.size()]);
    std::shuffle(kinds.begin(), kinds.end(), random);

    std::vector<db::OutboundHandler> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        x::HandlerConfig config;
        auto* outbound = config.mutable_outbound();
        outbound->set_tag(mixedName(i, random).toStdString());
        outbound->set_address(mixedAddress(i));
        outbound->set_port(i % 4 ? 443 : static_cast<std::uint32_t>(between(random, 1000, 60000)));
        fillProtocol(*outbound, kinds[static_cast<std::size_t>(i)], i, random);
        auto node = db::newOutboundHandler(std::move(config));
        if (between(random, 0, 9) < 6) node.countryCode = pick(kCountries, random);
        node.ok = between(random, -2, 2);
        node.ping = between(random, 1, 1500);
        node.speed = between(random, 10, 25000) / 100.0;
        if (node.ok > 0) node.serverIp = QStringLiteral("203.0.113.%1").arg(i % 250);
        node.selected = i % 20 == 11;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace bench
