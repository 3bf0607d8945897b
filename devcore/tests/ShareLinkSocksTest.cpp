#include "ShareLinkCases.h"

namespace devcore::tests {
namespace {

std::string socksNode(const std::string& where, const std::string& account = "") {
    return where + R"( protocol { [type.googleapis.com/x.proxy.SocksClientConfig] { )" + account + " } }";
}

INSTANTIATE_TEST_SUITE_P(
    Socks, DecodesLink,
    ::testing::Values(
        GoodLink{"socks5_plain_account", "socks5://alice:s3cr%3At@127.0.0.1:1080#local",
                 socksNode(R"(tag: "local" address: "127.0.0.1" port: 1080)", R"(name: "alice" password: "s3cr:t")")},
        GoodLink{"socks_base64_account", "socks://Ym9iOnB3@proxy.example:1081#b",
                 socksNode(R"(tag: "b" address: "proxy.example" port: 1081)", R"(name: "bob" password: "pw")")},
        GoodLink{"base64_password_with_colon", "socks://ZGF2ZTpwOnc=@proxy.example:1",
                 socksNode(R"(address: "proxy.example" port: 1)", R"(name: "dave" password: "p:w")")},
        GoodLink{"no_account", "socks5://proxy.example:9050",
                 socksNode(R"(address: "proxy.example" port: 9050)")},
        GoodLink{"default_port", "SOCKS://proxy.example",
                 socksNode(R"(address: "proxy.example" port: 1080)")},
        // "carol" is no Base64 (5 letters) and "bob1" decodes to no account: both are names.
        GoodLink{"name_only", "socks5://carol@[::1]:1", socksNode(R"(address: "::1" port: 1)", R"(name: "carol")")},
        GoodLink{"name_that_is_base64", "socks5://bob1@h.example:1",
                 socksNode(R"(address: "h.example" port: 1)", R"(name: "bob1")")},
        GoodLink{"empty_password", "socks5://erin:@h.example:1",
                 socksNode(R"(address: "h.example" port: 1)", R"(name: "erin")")}),
    kLinkCaseName);

INSTANTIATE_TEST_SUITE_P(
    Socks, RefusesLink,
    ::testing::Values(
        BadLink{"port_zero", "socks5://h.example:0", "not 1-65535"},
        BadLink{"no_host", "socks5://alice:pw@:1080", "no host"},
        BadLink{"base64_account_not_utf8", "socks://%2Fzr%2B@h.example:1", "not valid UTF-8"},
        BadLink{"name_not_utf8", "socks5://%FF:pw@h.example:1", "not valid UTF-8"},
        BadLink{"socks4_is_unknown", "socks4://h.example:1", "unknown scheme \"socks4\""}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
