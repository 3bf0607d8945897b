#include "ShareLinkCases.h"

namespace devcore::tests {
namespace {

std::string ssNode(const std::string& where, const std::string& cipher, const std::string& password) {
    return where + R"( protocol { [type.googleapis.com/x.proxy.ShadowsocksClientConfig] { cipherType: )" +
           cipher + R"( password: ")" + password + "\" } }";
}

INSTANTIATE_TEST_SUITE_P(
    Shadowsocks, DecodesLink,
    ::testing::Values(
        GoodLink{"sip002_url_safe_unpadded", "ss://YWVzLTI1Ni1nY206cGFzcy13b3Jk@ss.example.com:8388#SS%201",
                 ssNode(R"(tag: "SS 1" address: "ss.example.com" port: 8388)", "AES_256_GCM", "pass-word")},
        // Standard alphabet: the user info holds '/' and '+', which a parser must not take for a path.
        GoodLink{"sip002_standard_alphabet", "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwL3creD8+@198.51.100.2:443/?outline=1",
                 ssNode(R"(address: "198.51.100.2" port: 443)", "CHACHA20_POLY1305", "p/w+x?>")},
        GoodLink{"sip002_padding_escaped", "ss://YWVzLTEyOC1nY206cHc%3D@h.example:1",
                 ssNode(R"(address: "h.example" port: 1)", "AES_128_GCM", "pw")},
        GoodLink{"sip002_plain_percent_encoded", "ss://aes-128-gcm:p%40ss%3Aword@[2001:db8::2]:8388",
                 ssNode(R"(address: "2001:db8::2" port: 8388)", "AES_128_GCM", "p@ss:word")},
        GoodLink{"plain_colons_in_password", "ss://aes-256-gcm:a:b:c@h.example:1",
                 ssNode(R"(address: "h.example" port: 1)", "AES_256_GCM", "a:b:c")},
        GoodLink{"method_none", "ss://none:x@h.example:1", ssNode(R"(address: "h.example" port: 1)", "NONE", "x")},
        GoodLink{"method_plain_upper_case", "ss://PLAIN:x@h.example:1",
                 ssNode(R"(address: "h.example" port: 1)", "NONE", "x")},
        GoodLink{"empty_plugin", "ss://none:x@h.example:1/?plugin=",
                 ssNode(R"(address: "h.example" port: 1)", "NONE", "x")},
        GoodLink{"legacy", "ss://YWVzLTEyOC1nY206c2VjcmV0QDE5Mi4wLjIuNTo4Mzg4#Legacy",
                 ssNode(R"(tag: "Legacy" address: "192.0.2.5" port: 8388)", "AES_128_GCM", "secret")},
        GoodLink{"legacy_ipv6_padded", "ss://Y2hhY2hhMjAtcG9seTEzMDU6cHdAWzIwMDE6ZGI4Ojo1XTo0NDM=",
                 ssNode(R"(address: "2001:db8::5" port: 443)", "CHACHA20_POLY1305", "pw")},
        GoodLink{"legacy_at_sign_in_password", "ss://" + base64Of("aes-128-gcm:p@ss@h.example:2", true),
                 ssNode(R"(address: "h.example" port: 2)", "AES_128_GCM", "p@ss")}),
    kLinkCaseName);

// None of these may become the cipher enumeration's first value, AES_128_GCM.
INSTANTIATE_TEST_SUITE_P(
    Shadowsocks, RefusesLink,
    ::testing::Values(
        BadLink{"method_2022", "ss://2022-blake3-aes-128-gcm:YWJjZGVmZ2hpamtsbW5vcA%3D%3D@h.example:1",
                "method \"2022-blake3-aes-128-gcm\""},
        BadLink{"stream_cipher", "ss://YWVzLTI1Ni1jZmI6cHc=@h.example:1", "method \"aes-256-cfb\""},
        BadLink{"xchacha", "ss://xchacha20-ietf-poly1305:x@h.example:1", "not supported"},
        BadLink{"empty_method", "ss://:x@h.example:1", "method \"\""},
        BadLink{"plugin", "ss://YWVzLTI1Ni1nY206cGFzcy13b3Jk@h.example:1/?plugin=obfs-local%3Bobfs%3Dhttp",
                "plugin \"obfs-local;obfs=http\""},
        BadLink{"legacy_plugin", "ss://YWVzLTEyOC1nY206c2VjcmV0QDE5Mi4wLjIuNTo4Mzg4?plugin=v2ray", "plugin"},
        BadLink{"user_info_not_base64", "ss://!!!@h.example:1", "not Base64"},
        BadLink{"base64_without_colon", "ss://anVzdHRleHQ@h.example:1", "not method:password"},
        BadLink{"password_not_utf8", "ss://YWVzLTEyOC1nY206/w==@h.example:1", "not valid UTF-8"},
        BadLink{"no_port", "ss://none:x@h.example", "without a port"},
        BadLink{"legacy_not_base64", "ss://not-base64!", "not Base64"},
        BadLink{"legacy_without_port", "ss://YWVzLTEyOC1nY206cHdAMTkyLjAuMi41", "without a port"},
        BadLink{"legacy_without_host", "ss://" + base64Of("aes-128-gcm:pw"), "without a host"}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
