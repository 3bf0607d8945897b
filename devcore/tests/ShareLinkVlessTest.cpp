/*
 * Supplies the VLESS rows for the suites DecodesLink and RefusesLink. vlessLink builds a link and
 * vlessNode the protobuf text of the node expected from it, and their defaults belong together:
 * the name "v" on one side is the tag "v" on the other. Rows that test escaping or the spelling of
 * the scheme write the link out in full instead. The header types of KCP and QUIC come from a
 * table, which packetHeaderLinks turns into rows when the tests are registered.
 */
#include "ShareLinkCases.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace devcore::tests {
namespace {

// vless://<id>@<hostPort>?<query>#<name>
std::string vlessLink(const std::string& hostPort, const std::string& query, const std::string& name = "v") {
    // An empty query or name drops its '?' or '#' too, which gives a link without that part rather
    // than with an empty one. Nothing is escaped here, so a row can pass percent-encoded, raw or
    // broken text and have it reach the decoder unchanged.
    return "vless://" + std::string(kLinkUuid) + "@" + hostPort + (query.empty() ? "" : "?" + query) +
           (name.empty() ? "" : "#" + name);
}

// The vless argument replaces its default as a whole, so a row that adds a flow must repeat the
// encryption. The default fits links that don't mention encryption, since the decoder fills in
// "none". The where argument has to change along with the host, port or name of the link.
std::string vlessNode(const std::string& transport, const std::string& vless = R"(encryption: "none")",
                      const std::string& where = R"(tag: "v" address: "v.example.com" port: 443)") {
    // The transport block takes both the stream settings and the security settings, as in "grpc {
    // ... } tls {}"; without a security message the node is expected to have none.
    return where + " transport { " + transport +
           R"( } protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: ")" + kLinkUuid +
           "\" " + vless + " } }";
}

// Escapes are undone once: "100%2525" gives the tag "100%25", and a second pass would give "100%".
// The alpn value is split at its comma after decoding, into two nextProtocol entries. Of a
// repeated key the first counts, so "type=ws&type=grpc" is a websocket. The mode is a flag for
// grpc, where "multi" sets multiMode, but is passed on as text for xhttp. The fp value lands in
// Fingerprint under reality and in imitate under tls. The name of 60000 characters keeps its line
// below 64 KiB.
INSTANTIATE_TEST_SUITE_P(
    Vless, DecodesLink,
    ::testing::Values(
        GoodLink{"reality_vision_utf8_name",
                 "vless://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@203.0.113.9:443?encryption=none&flow=xtls-rprx-vision&security=reality&sni=www.example.org&fp=firefox&pbk=kPz3Vq8Xw1mN5tR7yB2cD4fG6hJ9kL0aS1dF3gH5jK8&sid=a1b2c3&spx=%2Fsearch&type=tcp#Reality%20%E6%9D%B1%E4%BA%AC",
                 vlessNode(R"(tcp {} reality { serverName: "www.example.org" Fingerprint: "firefox"
                                  pbk: "kPz3Vq8Xw1mN5tR7yB2cD4fG6hJ9kL0aS1dF3gH5jK8" sid: "a1b2c3"
                                  spiderX: "/search" })",
                           R"(flow: "xtls-rprx-vision" encryption: "none")",
                           R"(tag: "Reality 東京" address: "203.0.113.9" port: 443)")},
        GoodLink{"ws_tls_escapes_decoded_once",
                 "vless://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@v.example.com:443?security=tls&type=ws&path=%2Fws%3Fed%3D2048&host=cdn.example.com&sni=v.example.com&alpn=h2%2Chttp%2F1.1&fp=chrome&allowInsecure=1#100%2525",
                 vlessNode(R"(websocket { host: "cdn.example.com" path: "/ws?ed=2048" }
                              tls { serverName: "v.example.com" allowInsecure: true nextProtocol: "h2"
                                    nextProtocol: "http/1.1" imitate: "chrome" })",
                           R"(encryption: "none")", R"(tag: "100%25" address: "v.example.com" port: 443)")},
        GoodLink{"ipv6_grpc_multi",
                 vlessLink("[2001:db8::1]:8443", "type=grpc&serviceName=tun&authority=a.example&mode=multi&security=tls"),
                 vlessNode(R"(grpc { serviceName: "tun" authority: "a.example" multiMode: true } tls {})",
                           R"(encryption: "none")", R"(tag: "v" address: "2001:db8::1" port: 8443)")},
        GoodLink{"httpupgrade", vlessLink("v.example.com:443", "type=httpupgrade&path=%2Fup&host=h.example"),
                 vlessNode(R"(httpupgrade { config { host: "h.example" path: "/up" } })")},
        GoodLink{"xhttp_mode", vlessLink("v.example.com:443", "type=xhttp&path=/x&host=x.example&mode=packet-up"),
                 vlessNode(R"(splithttp { host: "x.example" path: "/x" mode: "packet-up" })")},
        GoodLink{"splithttp_name", vlessLink("v.example.com:443", "type=splithttp&path=/s"),
                 vlessNode(R"(splithttp { path: "/s" })")},
        GoodLink{"kcp_seed", vlessLink("v.example.com:443", "type=kcp&seed=s33d&headerType=none"),
                 vlessNode(R"(kcp { seed: "s33d" })")},
        GoodLink{"encryption_kept", vlessLink("v.example.com:443", "encryption=custom"),
                 vlessNode("tcp {}", R"(encryption: "custom")")},
        GoodLink{"bare_link_upper_scheme",
                 "VLESS://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@v.example.com:443",
                 vlessNode("tcp {}", R"(encryption: "none")", R"(address: "v.example.com" port: 443)")},
        GoodLink{"path_after_port_and_repeated_key", vlessLink("v.example.com:443/", "type=ws&type=grpc"),
                 vlessNode("websocket {}")},
        GoodLink{"huge_name", vlessLink("v.example.com:443", "", std::string(60000, 'n')),
                 vlessNode("tcp {}", R"(encryption: "none")",
                           R"(tag: ")" + std::string(60000, 'n') + R"(" address: "v.example.com" port: 443)")}),
    kLinkCaseName);

// Every header type of KCP and QUIC packs the core's own message of that disguise; none, in any
// case, packs nothing.
std::vector<GoodLink> packetHeaderLinks() {
    // The message names can't be built from the header names: "dtls" maps to tls.PacketConfig and
    // "wechat-video" to wechat.VideoConfig.
    const std::pair<const char*, const char*> headers[] = {
        {"srtp", "x.transport.headers.srtp.Config"},
        {"utp", "x.transport.headers.utp.Config"},
        {"wechat-video", "x.transport.headers.wechat.VideoConfig"},
        {"dtls", "x.transport.headers.tls.PacketConfig"},
        {"wireguard", "x.transport.headers.wireguard.WireguardConfig"},
    };
    // Case names outlive the table; a deque keeps their addresses.
    static std::deque<std::string> names;
    const auto nameOf = [](std::string name) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterised
        // test, so "kcp_wechat-video" becomes "kcp_wechat_video".
        std::replace(name.begin(), name.end(), '-', '_');
        // The pointer stays good because a deque does not move its elements when it grows at the
        // end. A vector would move them, and short strings keep their characters inside the object
        // itself.
        return names.emplace_back(std::move(name)).c_str();
    };
    std::vector<GoodLink> cases;
    for (const auto& [header, message] : headers) {
        // An Any with a type_url and no value stands for a message with every field at its
        // default, which serialises to zero bytes.
        const std::string packed = std::string(R"({ type_url: "type.googleapis.com/)") + message + "\" }";
        // The same packed message sits in headerConfig for KCP and in header for QUIC, so each
        // table row gives two cases.
        cases.push_back({nameOf(std::string("kcp_") + header),
                         vlessLink("v.example.com:443", std::string("type=kcp&headerType=") + header),
                         vlessNode("kcp { headerConfig " + packed + " }")});
        cases.push_back({nameOf(std::string("quic_") + header),
                         vlessLink("v.example.com:443", std::string("type=quic&quicSecurity=aes-128-gcm&key=k&headerType=") + header),
                         vlessNode(R"(quic { key: "k" security: AES128_GCM header )" + packed + " }")});
    }
    // This row also covers "mkcp" as a second name for kcp. With the next one it brings the list
    // to twelve: five headers times two, plus two without a header.
    cases.push_back({"kcp_none_upper_case", vlessLink("v.example.com:443", "type=mkcp&headerType=NONE"), vlessNode("kcp {}")});
    cases.push_back({"quic_none", vlessLink("v.example.com:443", "type=quic&quicSecurity=none&headerType=none"),
                     vlessNode("quic { security: NONE }")});
    return cases;
}

// The prefix differs from the "Vless" used above because GoogleTest builds symbol names from
// prefix and suite, and the same pair twice in one source file would clash.
INSTANTIATE_TEST_SUITE_P(VlessHeaders, DecodesLink, ::testing::ValuesIn(packetHeaderLinks()), kLinkCaseName);

// A missing port and an empty one are told apart: "v.example.com" is without a port, while
// "v.example.com:" has one that is out of range. An IPv6 address needs brackets because in
// "2001:db8::1:443" the port can't be told from the last group, and brackets around a name are
// refused as well. "%C3%28" fails after decoding, since 0x28 can't continue a sequence begun by
// C3; "\xC0\xAF" is an overlong form and fails raw. The last row's name alone is 65536 bytes, so
// the rest of the link takes the line over the limit.
INSTANTIATE_TEST_SUITE_P(
    Vless, RefusesLink,
    ::testing::Values(
        BadLink{"no_port", vlessLink("v.example.com", ""), "without a port"},
        BadLink{"empty_port", vlessLink("v.example.com:", ""), "not 1-65535"},
        BadLink{"port_zero", vlessLink("v.example.com:0", ""), "not 1-65535"},
        BadLink{"port_65536", vlessLink("v.example.com:65536", ""), "not 1-65535"},
        BadLink{"port_letters", vlessLink("v.example.com:44a", ""), "not a number"},
        BadLink{"ipv6_without_brackets", vlessLink("2001:db8::1:443", ""), "needs brackets"},
        BadLink{"ipv6_unclosed", vlessLink("[2001:db8::1:443", ""), "closing bracket"},
        BadLink{"ipv6_not_an_address", vlessLink("[2001:db8::zz]:443", ""), "not an IPv6 address"},
        BadLink{"brackets_around_a_name", vlessLink("[v.example.com]:443", ""), "not an IPv6 address"},
        BadLink{"text_after_ipv6", vlessLink("[2001:db8::1]x:443", ""), "after the host"},
        BadLink{"no_host", vlessLink(":443", ""), "no host"},
        BadLink{"no_user_id", "vless://v.example.com:443", "without a user id"},
        BadLink{"unknown_transport", vlessLink("v.example.com:443", "type=meek"), "transport \"meek\""},
        BadLink{"quic_unknown_security", vlessLink("v.example.com:443", "type=quic&quicSecurity=aes-256-gcm"),
                "quic security"},
        BadLink{"unknown_security", vlessLink("v.example.com:443", "security=xtls"), "security \"xtls\""},
        BadLink{"reality_without_key", vlessLink("v.example.com:443", "security=reality&sni=a"), "pbk"},
        BadLink{"tcp_http_header", vlessLink("v.example.com:443", "headerType=http"), "header type"},
        BadLink{"kcp_http_header", vlessLink("v.example.com:443", "type=kcp&headerType=http"),
                "kcp header type \"http\""},
        BadLink{"http_with_header_type", vlessLink("v.example.com:443", "type=http&headerType=utp"),
                "http header type"},
        BadLink{"insecure_not_a_flag", vlessLink("v.example.com:443", "security=tls&allowInsecure=maybe"),
                "neither 0 nor 1"},
        BadLink{"parameter_not_utf8", vlessLink("v.example.com:443", "path=%C3%28"), "not valid UTF-8"},
        BadLink{"raw_bytes_not_utf8", "vless://" + std::string(kLinkUuid) + "@v\xC0\xAF.example:443#n", "not valid UTF-8"},
        BadLink{"host_with_space", vlessLink("v example.com:443", ""), "no host has"},
        BadLink{"line_above_64_kib", vlessLink("v.example.com:443", "", std::string(65536, 'n')),
                "longer than 64 KiB"}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
