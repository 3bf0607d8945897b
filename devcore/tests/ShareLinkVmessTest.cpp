#include "ShareLinkCases.h"

#include "ShareLinkDecoder.h"

namespace devcore::tests {
namespace {

// The json text is encoded as it stands, valid or not, which lets the refusal rows send "hello", a
// bare array or bytes that are not UTF-8 through the same Base64 step. With urlSafe set, the link
// uses the other alphabet and goes without padding; the decoder takes both forms.
std::string vmessLink(const std::string& json, bool urlSafe = false) {
    return "vmess://" + base64Of(json, urlSafe);
}

// The object of a node with the given extra members (each with its leading comma).
std::string vmessJson(const std::string& members) {
    // The extra members come last, so one that repeats a key stands after the fixed one. Rows rely
    // on the later value winning: adding ,"port":0 gives an object with "443" first and 0 second,
    // and it is refused for the 0. In the same way ,"ps": followed by a long name replaces "n".
    // This is the reverse of a URL query, where the first of two equal keys counts. Leaving out
    // the leading comma would make the object invalid JSON.
    return R"({"v":"2","ps":"n","add":"vm.example.net","port":"443","id":")" + std::string(kLinkUuid) +
           "\"" + members + "}";
}

// The default security fits a link that names none, as the decoder then chooses AUTO. The vmess
// argument replaces that default whole, so a row that expects an alterId must state the security
// again, as in "security: SecurityType_AUTO alterId: 64". Rows whose object has no aid expect no
// alterId at all.
std::string vmessNode(const std::string& transport, const std::string& vmess = "security: SecurityType_AUTO") {
    // The tag is written in every result, so a URL link checked against this text has to end in
    // "#n". A link without a name needs an expected text of its own, without the tag.
    return R"(tag: "n" address: "vm.example.net" port: 443 transport { )" + transport +
           R"( } protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { id: ")" + kLinkUuid +
           "\" " + vmess + " } }";
}

// Gives an empty array inside levels - 1 others: 3 makes "[[[]]]". Used as a member it sits inside
// the object, which counts as a level itself. So 15 arrays make sixteen levels and are accepted,
// and 16 make seventeen and are refused as deeper than 16.
std::string nestedArrays(int levels) {
    // The count must not be negative, since the cast would turn it into a huge size. The
    // parentheses matter too: with braces the string would take the two values as a list of
    // characters.
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// The JSON form reuses a few keys, and net decides their meaning. For grpc, path is the
// serviceName, host the authority and type the mode; for kcp, path is the seed and type the
// header. The URL form has separate keys for these, such as seed and headerType. Ports and aid may
// be numbers or text, and a certificate flag may be true or "1", under allowInsecure or insecure.
// A bare IPv6 address is fine in add because the port has its own key. A comma in an HTTP/2 host
// value separates two hosts, also when it is written as %2C.
INSTANTIATE_TEST_SUITE_P(
    Vmess, DecodesLink,
    ::testing::Values(
        // Written out once, as a subscription carries it: padded standard Base64, text numbers.
        GoodLink{"ws_tls_text_numbers",
                 "vmess://eyJ2IjoiMiIsInBzIjoiVG9reW8gMSIsImFkZCI6InZtLmV4YW1wbGUubmV0IiwicG9ydCI6Ijg0NDMiLCJpZCI6IjNmMGM5YTUyLTdkMWUtNGI4YS05YzJmLTUxZTZhMGQ0YjdjMyIsImFpZCI6IjAiLCJzY3kiOiJhdXRvIiwibmV0Ijoid3MiLCJ0eXBlIjoibm9uZSIsImhvc3QiOiJjZG4uZXhhbXBsZS5uZXQiLCJwYXRoIjoiL3JheSIsInRscyI6InRscyIsInNuaSI6InZtLmV4YW1wbGUubmV0IiwiYWxwbiI6ImgyLGh0dHAvMS4xIiwiZnAiOiJjaHJvbWUifQ==",
                 std::string(R"(tag: "Tokyo 1" address: "vm.example.net" port: 8443
                    transport { websocket { host: "cdn.example.net" path: "/ray" }
                                tls { serverName: "vm.example.net" nextProtocol: "h2"
                                      nextProtocol: "http/1.1" imitate: "chrome" } }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_AUTO } })"},
        // URL-safe and unpadded ("?" in the path gives a '_'), a UTF-8 name.
        GoodLink{"url_safe_unpadded_utf8_name",
                 "vmess://eyJwcyI6IuaXpeacrCDinJMiLCJhZGQiOiJ4LmV4YW1wbGUiLCJwb3J0IjoiNDQzIiwiaWQiOiIzZjBjOWE1Mi03ZDFlLTRiOGEtOWMyZi01MWU2YTBkNGI3YzMiLCJzY3kiOiJ6ZXJvIiwibmV0IjoieGh0dHAiLCJ0eXBlIjoic3RyZWFtLW9uZSIsImhvc3QiOiJ4LmV4YW1wbGUiLCJwYXRoIjoiL3g_eT0xIn0",
                 std::string(R"(tag: "日本 ✓" address: "x.example" port: 443
                    transport { splithttp { host: "x.example" path: "/x?y=1" mode: "stream-one" } }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_ZERO } })"},
        GoodLink{"numbers_as_numbers",
                 vmessLink(std::string(R"({"v":2,"ps":"n","add":"vm.example.net","port":443,"id":")") +
                           kLinkUuid + R"(","aid":4,"scy":"aes-128-gcm","net":"tcp"})"),
                 vmessNode("tcp {}", "security: SecurityType_AES128_GCM alterId: 4")},
        GoodLink{"no_net_is_tcp_and_aid_text", vmessLink(vmessJson(R"(,"aid":"64")")),
                 vmessNode("tcp {}", "security: SecurityType_AUTO alterId: 64")},
        GoodLink{"grpc_multi_insecure_bool",
                 vmessLink(vmessJson(R"(,"net":"grpc","path":"svc","type":"multi","host":"auth.example","tls":"tls","sni":"s.example","allowInsecure":true)")),
                 vmessNode(R"(grpc { serviceName: "svc" authority: "auth.example" multiMode: true }
                              tls { serverName: "s.example" allowInsecure: true })")},
        GoodLink{"kcp_seed_in_path_no_security",
                 vmessLink(vmessJson(R"(,"net":"kcp","type":"none","path":"seed-1","scy":"none","tls":"none")")),
                 vmessNode(R"(kcp { seed: "seed-1" })", "security: SecurityType_NONE")},
        GoodLink{"httpupgrade_insecure_text",
                 vmessLink(vmessJson(R"(,"net":"httpupgrade","host":"u.example","path":"/up","tls":"tls","insecure":"1")"), true),
                 vmessNode(R"(httpupgrade { config { host: "u.example" path: "/up" } }
                              tls { allowInsecure: true })")},
        GoodLink{"chacha_upper_case", vmessLink(vmessJson(R"(,"scy":"CHACHA20-POLY1305","net":"WS")")),
                 vmessNode("websocket {}", "security: SecurityType_CHACHA20_POLY1305")},
        GoodLink{"ipv6_bracketed",
                 vmessLink(std::string(R"({"add":"[2001:db8::7]","port":"443","id":")") + kLinkUuid + "\"}"),
                 std::string(R"(address: "2001:db8::7" port: 443 transport { tcp {} }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_AUTO } })"},
        GoodLink{"ipv6_bare",
                 vmessLink(std::string(R"({"add":"2001:db8::8","port":"443","id":")") + kLinkUuid + "\"}"),
                 std::string(R"(address: "2001:db8::8" port: 443 transport { tcp {} }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_AUTO } })"},
        // HTTP/2 with its host list, and QUIC with its security, key and header type, written out.
        GoodLink{"h2_host_list",
                 "vmess://eyJ2IjoiMiIsInBzIjoiSDIgMSIsImFkZCI6InZtLmV4YW1wbGUubmV0IiwicG9ydCI6IjQ0MyIsImlkIjoiM2YwYzlhNTItN2QxZS00YjhhLTljMmYtNTFlNmEwZDRiN2MzIiwiYWlkIjoiMCIsInNjeSI6ImF1dG8iLCJuZXQiOiJoMiIsInR5cGUiOiJub25lIiwiaG9zdCI6ImEuZXhhbXBsZS5uZXQsYi5leGFtcGxlLm5ldCIsInBhdGgiOiIvaDIiLCJ0bHMiOiJ0bHMiLCJzbmkiOiJ2bS5leGFtcGxlLm5ldCJ9",
                 std::string(R"(tag: "H2 1" address: "vm.example.net" port: 443
                    transport { http { host: "a.example.net" host: "b.example.net" path: "/h2" }
                                tls { serverName: "vm.example.net" } }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_AUTO } })"},
        GoodLink{"quic_security_key_header",
                 "vmess://eyJ2IjoiMiIsInBzIjoiUVVJQyAxIiwiYWRkIjoidm0uZXhhbXBsZS5uZXQiLCJwb3J0IjoiNDQzIiwiaWQiOiIzZjBjOWE1Mi03ZDFlLTRiOGEtOWMyZi01MWU2YTBkNGI3YzMiLCJhaWQiOiIwIiwic2N5Ijoibm9uZSIsIm5ldCI6InF1aWMiLCJ0eXBlIjoid2VjaGF0LXZpZGVvIiwiaG9zdCI6ImFlcy0xMjgtZ2NtIiwicGF0aCI6InF1aWMta2V5IiwidGxzIjoidGxzIn0=",
                 std::string(R"(tag: "QUIC 1" address: "vm.example.net" port: 443
                    transport { quic { key: "quic-key" security: AES128_GCM
                                       header { type_url: "type.googleapis.com/x.transport.headers.wechat.VideoConfig" } }
                                tls {} }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_NONE } })"},
        GoodLink{"http_one_host_no_header", vmessLink(vmessJson(R"(,"net":"http","host":"h.example","path":"/")")),
                 vmessNode(R"(http { host: "h.example" path: "/" })")},
        GoodLink{"quic_defaults", vmessLink(vmessJson(R"(,"net":"quic")")), vmessNode("quic { security: NONE }")},
        GoodLink{"kcp_dtls_header", vmessLink(vmessJson(R"(,"net":"kcp","type":"dtls","path":"s")")),
                 vmessNode(R"(kcp { seed: "s" headerConfig { type_url: "type.googleapis.com/x.transport.headers.tls.PacketConfig" } })")},
        // The URL form, with the same query as VLESS links and "encryption" for the security.
        GoodLink{"url_ws_tls_utf8_name",
                 "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:8443?encryption=chacha20-poly1305&type=ws&path=%2Fray&host=cdn.example.net&security=tls&sni=vm.example.net&fp=chrome#VMess%20%E6%9D%B1%E4%BA%AC",
                 std::string(R"(tag: "VMess 東京" address: "vm.example.net" port: 8443
                    transport { websocket { host: "cdn.example.net" path: "/ray" }
                                tls { serverName: "vm.example.net" imitate: "chrome" } }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_CHACHA20_POLY1305 } })"},
        GoodLink{"url_h2_hosts",
                 "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?type=http&host=a.example.net%2Cb.example.net&path=%2Fh2&security=tls#n",
                 vmessNode(R"(http { host: "a.example.net" host: "b.example.net" path: "/h2" } tls {})")},
        GoodLink{"url_quic_srtp",
                 "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?encryption=none&type=quic&quicSecurity=chacha20-poly1305&key=k3y&headerType=srtp&security=tls#n",
                 vmessNode(R"(quic { key: "k3y" security: CHACHA20_POLY1305
                                     header { type_url: "type.googleapis.com/x.transport.headers.srtp.Config" } } tls {})",
                           "security: SecurityType_NONE")},
        GoodLink{"url_kcp_wireguard_zero",
                 "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?encryption=zero&type=kcp&seed=s33d&headerType=wireguard#n",
                 vmessNode(R"(kcp { seed: "s33d" headerConfig { type_url: "type.googleapis.com/x.transport.headers.wireguard.WireguardConfig" } })",
                           "security: SecurityType_ZERO")},
        GoodLink{"url_ipv6_bare_link",
                 "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@[2001:db8::9]:443",
                 std::string(R"(address: "2001:db8::9" port: 443 transport { tcp {} }
                    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")") + kLinkUuid + R"(" security: SecurityType_AUTO } })"},
        GoodLink{"json_sixteen_levels_deep", vmessLink(vmessJson(",\"extra\":" + nestedArrays(15))),
                 vmessNode("tcp {}")},
        GoodLink{"huge_name", vmessLink(vmessJson(",\"ps\":\"" + std::string(40000, 'v') + "\"")),
                 R"(tag: ")" + std::string(40000, 'v') + R"(" address: "vm.example.net" port: 443
                    transport { tcp {} } protocol { [type.googleapis.com/x.proxy.VmessClientConfig] {
                        id: ")" + kLinkUuid + R"(" security: SecurityType_AUTO } })"}),
    kLinkCaseName);

// The rows go through the stages in which a link can fail. "eyJhIjoxf" has nine characters, and
// the one left after two groups of four holds six bits, too few for a byte. "hello" is not JSON,
// while "[1]" is JSON of the wrong kind. The 20000 nested arrays are refused for their depth, not
// for being an array. A port of -1 is "not a number" but 443.5 has the "wrong type", so the two
// take different paths. The flow parameter, which VLESS links accept, is refused here, and an http
// header is refused for tcp and quic alike.
INSTANTIATE_TEST_SUITE_P(
    Vmess, RefusesLink,
    ::testing::Values(
        BadLink{"not_base64", "vmess://not base64!", "not Base64"},
        BadLink{"data_after_padding", "vmess://eyJhIjoxfQ=X", "not Base64"},
        BadLink{"base64_cut_mid_byte", "vmess://eyJhIjoxf", "not Base64"},
        BadLink{"not_json", vmessLink("hello"), "not JSON"},
        BadLink{"json_array", vmessLink("[1]"), "not an object"},
        BadLink{"invalid_utf8_outside_the_name",
                vmessLink(std::string("{\"ps\":\"n\",\"add\":\"h\xff.example\",\"port\":\"1\",\"id\":\"") + kLinkUuid + "\"}"),
                "not valid UTF-8"},
        BadLink{"json_seventeen_levels_deep", vmessLink(vmessJson(",\"extra\":" + nestedArrays(16))),
                "deeper than 16"},
        BadLink{"json_very_deep", vmessLink(nestedArrays(20000)), "deeper than 16"},
        BadLink{"no_id", vmessLink(R"({"add":"a.example","port":443})"), "without an id"},
        BadLink{"no_address", vmessLink(std::string(R"({"port":443,"id":")") + kLinkUuid + "\"}"), "no host"},
        BadLink{"port_zero", vmessLink(vmessJson(",\"port\":0")), "not 1-65535"},
        BadLink{"port_too_big_text", vmessLink(vmessJson(",\"port\":\"65536\"")), "not 1-65535"},
        BadLink{"port_negative", vmessLink(vmessJson(",\"port\":-1")), "not a number"},
        BadLink{"port_fraction", vmessLink(vmessJson(",\"port\":443.5")), "wrong type"},
        BadLink{"port_object", vmessLink(vmessJson(",\"port\":{}")), "wrong type"},
        BadLink{"aid_not_a_count", vmessLink(vmessJson(",\"aid\":\"-1\"")), "not a count"},
        BadLink{"unknown_security", vmessLink(vmessJson(",\"scy\":\"aes-256-cfb\"")), "not supported"},
        BadLink{"unknown_transport", vmessLink(vmessJson(",\"net\":\"meek\"")), "transport \"meek\""},
        BadLink{"quic_unknown_security", vmessLink(vmessJson(",\"net\":\"quic\",\"host\":\"rc4-md5\"")),
                "quic security \"rc4-md5\""},
        BadLink{"quic_unknown_header", vmessLink(vmessJson(",\"net\":\"quic\",\"type\":\"http\"")),
                "quic header type \"http\""},
        BadLink{"h2_with_header_type", vmessLink(vmessJson(",\"net\":\"h2\",\"type\":\"srtp\"")),
                "h2 header type \"srtp\""},
        BadLink{"url_no_port", "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net", "without a port"},
        BadLink{"url_no_user_id", "vmess://@vm.example.net:443", "without a user id"},
        BadLink{"url_unknown_encryption",
                "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?encryption=aes-256-cfb",
                "vmess security \"aes-256-cfb\""},
        BadLink{"url_flow", "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?flow=xtls-rprx-vision",
                "flow"},
        BadLink{"url_kcp_unknown_header",
                "vmess://3f0c9a52-7d1e-4b8a-9c2f-51e6a0d4b7c3@vm.example.net:443?type=kcp&headerType=dns",
                "kcp header type \"dns\""},
        BadLink{"tcp_http_header", vmessLink(vmessJson(",\"net\":\"tcp\",\"type\":\"http\"")),
                "header type \"http\""},
        BadLink{"unknown_tls", vmessLink(vmessJson(",\"tls\":\"xtls\"")), "security \"xtls\""},
        BadLink{"insecure_not_a_flag", vmessLink(vmessJson(",\"tls\":\"tls\",\"allowInsecure\":\"yes\"")),
                "neither 0 nor 1"},
        BadLink{"host_with_space", vmessLink(std::string(R"({"add":"a b","port":1,"id":")") + kLinkUuid + "\"}"),
                "no host has"}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
