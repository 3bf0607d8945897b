/*
 * Supplies the Trojan rows for two parameterised suites, DecodesLink and RefusesLink, which do the
 * checking. A good row pairs a link with the node expected from it, written as protobuf text by
 * trojanNode; a bad row pairs a link with words that tell why it is refused.
 */
#include "ShareLinkCases.h"

namespace devcore::tests {
namespace {

std::string trojanNode(const std::string& where, const std::string& transport, const std::string& password) {
    return where + " transport { " + transport +
           R"( } protocol { [type.googleapis.com/x.proxy.TrojanClientConfig] { password: ")" + password + "\" } }";
}

// Trojan differs from VLESS in its defaults (TLS, port 443) and in a password for the user.
INSTANTIATE_TEST_SUITE_P(
    Trojan, DecodesLink,
    ::testing::Values(
        GoodLink{"defaults_tls_and_443", "trojan://p%40ss%3Aw0rd@trojan.example.com#T%201",
                 trojanNode(R"(tag: "T 1" address: "trojan.example.com" port: 443)", "tcp {} tls {}", "p@ss:w0rd")},
        GoodLink{"ws_with_sni", "trojan://secret@198.51.100.4:8443?type=ws&path=%2Ft&host=t.example&sni=t.example",
                 trojanNode(R"(address: "198.51.100.4" port: 8443)",
                            R"(websocket { host: "t.example" path: "/t" } tls { serverName: "t.example" })", "secret")},
        GoodLink{"security_none", "trojan://secret@t.example:443?security=none",
                 trojanNode(R"(address: "t.example" port: 443)", "tcp {}", "secret")},
        GoodLink{"peer_names_the_server", "trojan://secret@t.example:443?peer=p.example&alpn=h2",
                 trojanNode(R"(address: "t.example" port: 443)",
                            R"(tcp {} tls { serverName: "p.example" nextProtocol: "h2" })", "secret")},
        GoodLink{"at_sign_in_password", "trojan://pa@ss@t.example:443",
                 trojanNode(R"(address: "t.example" port: 443)", "tcp {} tls {}", "pa@ss")},
        GoodLink{"reality_grpc",
                 "trojan://secret@[2001:db8::4]:443?security=reality&pbk=pk&sid=0a&type=grpc&serviceName=g",
                 trojanNode(R"(address: "2001:db8::4" port: 443)",
                            R"(grpc { serviceName: "g" } reality { pbk: "pk" sid: "0a" })", "secret")}),
    kLinkCaseName);

// An empty password and a missing '@' are refused alike. "%E2%82" is the start of a three-byte
// UTF-8 sequence without its last byte, so it fails after percent-decoding, although the link
// itself is plain ASCII.
INSTANTIATE_TEST_SUITE_P(
    Trojan, RefusesLink,
    ::testing::Values(
        BadLink{"empty_password", "trojan://@t.example:443", "without a password"},
        BadLink{"no_password", "trojan://t.example:443", "without a password"},
        BadLink{"port_too_big", "trojan://secret@t.example:99999", "not 1-65535"},
        BadLink{"password_not_utf8", "trojan://%E2%82@t.example:443", "not valid UTF-8"},
        BadLink{"unknown_transport", "trojan://secret@t.example:443?type=meek", "transport \"meek\""}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
