#include "ShareLinkCases.h"

#include <cctype>

namespace devcore::tests {
namespace {

constexpr const char* kPinHex = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90";
constexpr const char* kPinBytes =
    R"(\xa1\xb2\xc3\xd4\xe5\xf6\x07\x18\x29\x3a\x4b\x5c\x6d\x7e\x8f\x90)"
    R"(\xa1\xb2\xc3\xd4\xe5\xf6\x07\x18\x29\x3a\x4b\x5c\x6d\x7e\x8f\x90)";

std::string hysteriaNode(const std::string& where, const std::string& hysteria) {
    return where + R"( protocol { [type.googleapis.com/x.proxy.Hysteria2ClientConfig] { )" + hysteria + " } }";
}

// The same digest with a colon between its bytes, in upper case.
std::string pinWithColons() {
    std::string out;
    for (const char* c = kPinHex; *c != '\0'; c += 2) {
        if (!out.empty()) out += ':';
        out += static_cast<char>(std::toupper(c[0]));
        out += static_cast<char>(std::toupper(c[1]));
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Hysteria2, DecodesLink,
    ::testing::Values(
        GoodLink{"everything",
                 std::string("hysteria2://auth%3Apw@hy.example.net:443,5000-6000/?obfs=salamander&obfs-password=ob%26fs&sni=real.example&insecure=1&pinSHA256=") +
                     kPinHex + "#HY%202",
                 hysteriaNode(R"(tag: "HY 2" address: "hy.example.net" ports { from: 443 to: 443 }
                                 ports { from: 5000 to: 6000 })",
                              std::string(R"(auth: "auth:pw" tlsConfig { serverName: "real.example" allowInsecure: true
                                             pinnedPeerCertificateChainSha256: ")") + kPinBytes + R"(" }
                                 obfs { salamander { password: "ob&fs" } })")},
        GoodLink{"hy2_default_port", "hy2://letmein@198.51.100.7#p",
                 hysteriaNode(R"(tag: "p" address: "198.51.100.7" port: 443)", R"(auth: "letmein" tlsConfig {})")},
        GoodLink{"single_port", "hy2://x@h.example:8443/?sni=s.example",
                 hysteriaNode(R"(address: "h.example" port: 8443)", R"(auth: "x" tlsConfig { serverName: "s.example" })")},
        GoodLink{"one_range", "hy2://x@h.example:5000-6000",
                 hysteriaNode(R"(address: "h.example" ports { from: 5000 to: 6000 })", R"(auth: "x" tlsConfig {})")},
        GoodLink{"no_auth_ipv6_list", "hysteria2://[2001:db8::9]:443,8443?obfs=none",
                 hysteriaNode(R"(address: "2001:db8::9" ports { from: 443 to: 443 } ports { from: 8443 to: 8443 })",
                              "tlsConfig {}")},
        // Link makers spell the obfuscation's name as they like.
        GoodLink{"obfs_name_in_mixed_case", "hy2://x@h.example?obfs=Salamander&obfs-password=p",
                 hysteriaNode(R"(address: "h.example" port: 443)",
                              R"(auth: "x" tlsConfig {} obfs { salamander { password: "p" } })")},
        GoodLink{"obfs_name_in_upper_case", "hy2://x@h.example?obfs=SALAMANDER&obfs-password=p",
                 hysteriaNode(R"(address: "h.example" port: 443)",
                              R"(auth: "x" tlsConfig {} obfs { salamander { password: "p" } })")},
        GoodLink{"pin_with_colons", "hy2://x@h.example?pinSHA256=" + pinWithColons(),
                 hysteriaNode(R"(address: "h.example" port: 443)",
                              std::string(R"(auth: "x" tlsConfig { pinnedPeerCertificateChainSha256: ")") +
                                  kPinBytes + "\" }")}),
    kLinkCaseName);

INSTANTIATE_TEST_SUITE_P(
    Hysteria2, RefusesLink,
    ::testing::Values(
        BadLink{"unknown_obfs", "hy2://x@h.example?obfs=gost", "obfuscation \"gost\""},
        BadLink{"salamander_without_password", "hy2://x@h.example?obfs=salamander", "without a password"},
        BadLink{"mixed_case_salamander_without_password", "hy2://x@h.example?obfs=SalaMander", "without a password"},
        BadLink{"pin_not_hex", "hy2://x@h.example?pinSHA256=zz", "not a SHA-256 digest"},
        BadLink{"pin_too_short", "hy2://x@h.example?pinSHA256=a1b2c3", "not a SHA-256 digest"},
        BadLink{"port_in_list_too_big", "hy2://x@h.example:443,70000", "not 1-65535"},
        BadLink{"range_backwards", "hy2://x@h.example:6000-5000", "runs backwards"},
        BadLink{"empty_list_item", "hy2://x@h.example:443,,5000", "not 1-65535"},
        BadLink{"open_range", "hy2://x@h.example:5000-", "not 1-65535"},
        BadLink{"insecure_not_a_flag", "hy2://x@h.example?insecure=yes", "neither 0 nor 1"}),
    kLinkCaseName);

} // namespace
} // namespace devcore::tests
