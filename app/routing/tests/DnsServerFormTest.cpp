/*
 * Tests how the DNS server form turns typed text into a configuration and back, along with the
 * helpers around it: the host and port check, the built-in servers, the name check and the card
 * columns. The form tests pass a plain struct to buildDnsServerConfig, which returns either a
 * configuration or an error text for each wrong field. Configurations are compared as one line of
 * protobuf text, so a field that should be unset must be missing from the expected string.
 */
#include "AppLocalizations.h"
#include "DnsServerForm.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

#include <limits>

namespace routing {
namespace {

using testing::parsed;

using testing::kEn;
using testing::kZh;

// A case that saves leaves errors at its default, so it also checks that no error is set. A case
// that fails leaves saved empty.
struct ServerFormCase {
    const char* name;
    DnsServerForm form;
    std::optional<std::string> saved;  // one-line text of the configuration
    DnsServerFormErrors errors = {};
};

// Puts the address text in the field its kind reads: the pools for a fake server, the address for
// the others. The other field stays empty.
DnsServerForm form(DnsServerType type, const char* address, const char* clientIp = "", const char* name = "s") {
    return DnsServerForm{type, name, type == DnsServerType::fake ? address : "", type == DnsServerType::fake ? "" : address,
                         clientIp};
}

TEST(DnsServerForm, ChecksTheFieldsOfTheKindAndBuildsItsConfiguration) {
    const ServerFormCase cases[] = {
        {"plain_two_addresses", form(DnsServerType::plain, "1.1.1.1:53,8.8.8.8:53"),
         R"(plainDnsServer { addresses: "1.1.1.1:53" addresses: "8.8.8.8:53" } name: "s" )"},
        {"plain_blank_after_comma", form(DnsServerType::plain, "1.1.1.1:53, 8.8.8.8:53"), std::nullopt,
         {.address = "Invalid Address"}},
        {"plain_domain_host", form(DnsServerType::plain, "dns.google:53", "1.2.3.4"),
         R"(plainDnsServer { addresses: "dns.google:53" } name: "s" clientIp: "1.2.3.4" )"},
        {"plain_bracketed_ipv6", form(DnsServerType::plain, "[::1]:53"), std::nullopt, {.address = "Invalid Address"}},
        {"plain_port_too_big", form(DnsServerType::plain, "1.1.1.1:65536"), std::nullopt, {.address = "Invalid Address"}},
        {"plain_empty", form(DnsServerType::plain, ""), std::nullopt, {.address = "Address cannot be empty"}},
        {"tls", form(DnsServerType::tls, "1.1.1.1:853"), R"(tlsDnsServer { addresses: "1.1.1.1:853" } name: "s" )"},
        {"quic", form(DnsServerType::quic, "1.1.1.1:853"), R"(quicDnsServer { address: "1.1.1.1:853" } name: "s" )"},
        {"quic_one_address_only", form(DnsServerType::quic, "1.1.1.1:853,8.8.8.8:853"), std::nullopt,
         {.address = "Invalid Address"}},
        {"doh_https", form(DnsServerType::doh, "https://dns.example/dns-query"),
         R"(dohDnsServer { url: "https://dns.example/dns-query" } name: "s" )"},
        {"doh_http", form(DnsServerType::doh, "http://dns.example/dns-query"), std::nullopt, {.address = "Invalid URL"}},
        {"doh_bare_host", form(DnsServerType::doh, "dns.example"), std::nullopt, {.address = "Invalid URL"}},
        {"doh_schemeless_path", form(DnsServerType::doh, "//dns.example/dns-query"), std::nullopt,
         {.address = "Invalid URL"}},
        {"doh_no_host", form(DnsServerType::doh, "https:///dns-query"), std::nullopt, {.address = "Invalid URL"}},
        {"doh_space", form(DnsServerType::doh, "https://dns.example/dns query"), std::nullopt, {.address = "Invalid URL"}},
        {"doh_empty", form(DnsServerType::doh, ""), std::nullopt, {.address = "Address cannot be empty"}},
        // The builder fills the pool sizes and the enabled flag; the form leaves them unset.
        {"fake_pools", form(DnsServerType::fake, "198.18.0.0/15,fc00::/18"),
         R"(fakeDnsServer { poolConfigs { cidr: "198.18.0.0/15" } poolConfigs { cidr: "fc00::/18" } } name: "s" )"},
        {"fake_prefix_33", form(DnsServerType::fake, "198.18.0.0/33"), std::nullopt, {.pools = "Invalid CIDR"}},
        {"fake_empty", form(DnsServerType::fake, ""), std::nullopt, {.pools = "Address pool cannot be empty"}},
        {"fake_ignores_client_ip", DnsServerForm{DnsServerType::fake, "s", "10.0.0.0/8", "", "not an ip"},
         R"(fakeDnsServer { poolConfigs { cidr: "10.0.0.0/8" } } name: "s" )"},
        {"client_ip_part_above_255", form(DnsServerType::plain, "1.1.1.1:53", "123.123.123.256"), std::nullopt,
         {.clientIp = "Invalid IP"}},
        {"client_ip_with_space", form(DnsServerType::plain, "1.1.1.1:53", " 1.2.3.4"), std::nullopt,
         {.clientIp = "Invalid IP"}},
        {"every_error_at_once", form(DnsServerType::plain, "x", "y", ""), std::nullopt,
         {.name = "Name cannot be empty", .address = "Invalid Address", .clientIp = "Invalid IP"}},
    };
    for (const ServerFormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DnsServerFormResult result = buildDnsServerConfig(c.form, kEn);
        // Comparing optionals covers both outcomes: a configuration where none is expected fails
        // as surely as a wrong text.
        EXPECT_EQ(result.config ? std::optional(testing::oneLine(*result.config)) : std::nullopt, c.saved);
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(DnsServerForm, MessagesInChinese) {
    const auto result = buildDnsServerConfig(form(DnsServerType::doh, "ftp://x", "1.2.3.999", ""), kZh);
    EXPECT_EQ(result.errors, (DnsServerFormErrors{.name = "名称不能为空", .address = "无效的URL", .clientIp = "无效的IP"}));
    EXPECT_EQ(buildDnsServerConfig(form(DnsServerType::tls, "a"), kZh).errors.address, "地址有误");
    EXPECT_EQ(buildDnsServerConfig(form(DnsServerType::fake, "a"), kZh).errors.pools, "无效的CIDR");
}

// Opening a stored server joins its repeated entries with a comma and no blank, the form that the
// checks accept again on saving.
TEST(DnsServerForm, EditOpensOnTheStoredTextsAndTheAddressTextIsShared) {
    const db::DnsServer fake{7, "我的Fake", parsed<x::DnsServerConfig>(
                                               R"(name: "我的Fake" fakeDnsServer { poolConfigs { cidr: "198.18.0.0/15" }
                                                  poolConfigs { cidr: "fc00::/18" } })")};
    EXPECT_EQ(dnsServerFormOf(fake), (DnsServerForm{DnsServerType::fake, "我的Fake", "198.18.0.0/15,fc00::/18", "", ""}));

    // This configuration has no name of its own, so the "p" expected in the form can only come
    // from the row.
    const db::DnsServer plain{8, "p", parsed<x::DnsServerConfig>(
                                          R"(plainDnsServer { addresses: "1.1.1.1:53" addresses: "8.8.8.8:53" }
                                             clientIp: "1.2.3.4")")};
    DnsServerForm edited = dnsServerFormOf(plain);
    EXPECT_EQ(edited, (DnsServerForm{DnsServerType::plain, "p", "", "1.1.1.1:53,8.8.8.8:53", "1.2.3.4"}));

    // Plain to DoH keeps the typed address; the configuration has only the DoH part.
    edited.type = DnsServerType::doh;
    // The address field serves several kinds, so after the change of type it must be given a URL.
    // The old plain addresses must not appear in the result, while the name and client IP carry
    // over.
    edited.address = "https://dns.example/dns-query";
    const auto result = buildDnsServerConfig(edited, kEn);
    ASSERT_TRUE(result.config);
    EXPECT_EQ(testing::oneLine(*result.config),
              R"(dohDnsServer { url: "https://dns.example/dns-query" } name: "p" clientIp: "1.2.3.4" )");

    EXPECT_EQ(dnsServerFormOf({9, "q", parsed<x::DnsServerConfig>(R"(quicDnsServer { address: "1.1.1.1:853" })")}).address,
              "1.1.1.1:853");
    // A configuration with no server part opens as the plain kind.
    EXPECT_EQ(dnsServerFormOf({10, "n", x::DnsServerConfig()}).type, DnsServerType::plain);
}

// Exactly one colon is allowed, which rules out IPv6 hosts with or without brackets.
TEST(HostPort, OneColonAHostAndAPort) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Ports 0 and 65535 are the accepted ends of the range. An underscore in the host, a leading
    // blank, an empty host and an empty port are each refused.
    for (const Case& c : {Case{"1.1.1.1:53", true}, Case{"dns.google:853", true}, Case{"1.1.1.1:0", true},
                          Case{"1.1.1.1:65535", true}, Case{"1.1.1.1:65536", false}, Case{"1.1.1.1:-1", false},
                          Case{"1.1.1.1:", false}, Case{"1.1.1.1", false}, Case{"[::1]:53", false}, Case{"::1:53", false},
                          Case{"a_b.com:53", false}, Case{" 1.1.1.1:53", false}, Case{":53", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidHostPort(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(DnsServers, TheBuiltInEntriesComeFirstAndStayUnnamed) {
    const QList<db::DnsServer> entries = defaultDnsServers();
    // Stops the test here on a wrong size, because the lines below index the list up to 2.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, "Fake DNS Server");
    EXPECT_EQ(entries[0].id, 0);
    // The built-in fake server states its pool sizes, unlike one saved from the form, and the
    // configurations carry no name; the name is on the entry alone.
    EXPECT_EQ(testing::oneLine(entries[0].dnsServer),
              R"(fakeDnsServer { poolConfigs { cidr: "198.18.0.0/15" lruSize: 65535 } )"
              R"(poolConfigs { cidr: "fc00::/18" lruSize: 65535 } } )");
    EXPECT_EQ(entries[1].name, "Default Proxy DNS Server");
    EXPECT_EQ(testing::oneLine(entries[1].dnsServer),
              R"(plainDnsServer { addresses: "1.1.1.1:53" addresses: "8.8.8.8:53" } )");
    EXPECT_EQ(entries[2].name, "Default Direct DNS Server");
    // Of the built-in entries, this is the one that sets useDefaultDns.
    EXPECT_EQ(testing::oneLine(entries[2].dnsServer),
              R"(plainDnsServer { addresses: "223.5.5.5:53" addresses: "1.1.1.1:53" useDefaultDns: true } )");
}

TEST(DnsServers, TypeOfAnEntry) {
    struct Case {
        const char* config;
        DnsServerType type;
    };
    // The kind follows from which part is present, even when that part is empty. With just a name
    // set, the answer falls back to plain.
    for (const Case& c : {Case{"fakeDnsServer {}", DnsServerType::fake}, Case{"plainDnsServer {}", DnsServerType::plain},
                          Case{"dohDnsServer {}", DnsServerType::doh}, Case{"tlsDnsServer {}", DnsServerType::tls},
                          Case{"quicDnsServer {}", DnsServerType::quic}, Case{R"(name: "x")", DnsServerType::plain}}) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(dnsServerTypeOf(parsed<x::DnsServerConfig>(c.config)), c.type);
    }
}

// An edit is checked as an add is: a built-in name would never be used (the builder resolves
// those first), and another row's name would fail on the unique column without a message.
TEST(DnsServers, ANameTakenByABuiltInOrAnotherEntryButNotItself) {
    // Entries 4 and 5 stand for two stored rows. "甲" is taken for an add and for an edit of 5, but
    // free for an edit of 4, which already owns it. The comparison is case-sensitive, so "fake dns
    // server" is free.
    QList<db::DnsServer> entries = defaultDnsServers();
    entries.append({4, "甲", {}});
    entries.append({5, "乙", {}});
    struct Case {
        const char* name;
        std::optional<qint64> editedId;
        bool taken;
    };
    for (const Case& c : {Case{"Fake DNS Server", std::nullopt, true}, Case{"Default Direct DNS Server", 4, true},
                          Case{"甲", std::nullopt, true}, Case{"甲", 5, true}, Case{"甲", 4, false},
                          Case{"丙", std::nullopt, false}, Case{"fake dns server", std::nullopt, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.editedId ? " edit " + std::to_string(*c.editedId) : " add"));
        EXPECT_EQ(isDnsServerNameTaken(QString::fromUtf8(c.name), entries, c.editedId), c.taken);
    }
    // Also when the list has not loaded yet.
    EXPECT_TRUE(isDnsServerNameTaken("Default Proxy DNS Server", {}));
}

// One column for each full 300 of width, and at least one: 599 gives 1, 600 gives 2, and 1250 /
// 300 is about 4.17, so 4. Zero and negative widths are raised to 1.
TEST(DnsServers, CardColumnsAreAtLeastOne) {
    struct Case {
        double width;
        int columns;
    };
    // NaN and infinity must give 1 as well. Converting either straight to int is undefined in C++,
    // so they need handling before the conversion.
    for (const Case& c : {Case{0, 1}, Case{299, 1}, Case{300, 1}, Case{599, 1}, Case{600, 2}, Case{1250, 4},
                          Case{-5, 1}, Case{std::numeric_limits<double>::quiet_NaN(), 1},
                          Case{std::numeric_limits<double>::infinity(), 1}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(dnsCardColumns(c.width), c.columns);
    }
}

} // namespace
} // namespace routing
