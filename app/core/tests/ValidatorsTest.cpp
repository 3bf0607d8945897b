#include "Validators.h"

#include "x/common/net/net.pb.h"
#include "x/handler.pb.h"

#include <gtest/gtest.h>

using namespace core;

namespace {
template <typename F>
void checkTable(F&& fn, std::initializer_list<std::pair<const char*, bool>> rows) {
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fn(QString::fromUtf8(text)), expected);
    }
}
} // namespace

TEST(Validators, Domain) {
    checkTable(isValidDomain, {
        {"a.co", true}, {"1ab", true}, {"example.com", true}, {"ab-.cd", true}, {"sub.example.org", true},
        {"Sub.Example.ORG", true}, {"EXAMPLE.COM", true},
        {"ab", false}, {"-ab.com", false}, {".ab.com", false}, {"a..com", false}, {"example.com.", false},
        {"example.c0m", false}, {"exa_mple.com", false}, {"exa mple.com", false}, {"a.b", false},
        {"ex.a1b", false}, {"例子.com", false}, {"", false},
    });
    EXPECT_TRUE(isValidDomain(QString(200, 'a') + ".com"));
    // A long text that fails only at its end must be decided at once (no backtracking).
    EXPECT_FALSE(isValidDomain(QString(100000, 'a') + "1"));
    EXPECT_FALSE(isValidDomain(QString(50000, 'a') + QString(".a").repeated(25000) + "-"));
}

TEST(Validators, IpAndCidr) {
    checkTable(isValidIp, {
        {"127.0.0.1", true}, {"255.255.255.255", true}, {"::1", true}, {"fe80::1:2", true}, {"FE80::A:b", true},
        {"::ffff:1.2.3.4", true}, {"256.0.0.1", false}, {"1.2.3", false}, {"", false},
        {"localhost", false}, {" 1.2.3.4", false}, {"1.2.3.4 ", false}, {"10.0.0.0/8", false},
    });
    checkTable(isValidCidr, {
        {"10.0.0.0/8", true}, {"::/0", true}, {"10.0.0.1/8", true}, {"1.2.3.4/+8", true},
        {"1.2.3.4/ 8 ", true}, {"1.2.3.4/0x10", true}, {"1.2.3.4/0X1a", true}, {"fc00::/128", true}, {"FC00::/7", true},
        {" 1.2.3.4/8", false}, {"10.0.0.0/33", false}, {"10.0.0.0", false}, {"10.0.0.0/", false},
        {"1.2.3.4/8/8", false}, {"fc00::/129", false}, {"1.2.3.4/-1", false}, {"1.2.3.4/x", false},
    });
}

TEST(Validators, ExecutableName) {
    const std::pair<const char*, const char*> rows[] = {
        {R"(C:\Program Files\App\app.exe)", "app"},
        {R"(C:\tools\tool.exe.bak)", "tool.bak"},
        {R"(C:\APP\APP.EXE)", "APP.EXE"},
        {"plain.exe", "plain"},
        {R"(C:\a\b.exe.exe)", "b.exe"},
        {"/usr/bin/curl", "curl"},
        {"/opt/My App/bin/app", "app"},
    };
    for (const auto& [path, name] : rows) {
        SCOPED_TRACE(path);
        EXPECT_EQ(executableNameFromPath(path), name);
    }
}

TEST(Validators, PortRangesParseAndFormat) {
    struct Row {
        const char* text;
        std::optional<std::vector<std::pair<quint32, quint32>>> ranges;
        const char* formatted;
    };
    const Row rows[] = {
        {"443", {{{443, 443}}}, "443"},
        {"1000-2000,3000", {{{1000, 2000}, {3000, 3000}}}, "1000-2000,3000"},
        {"80, 443", {{{80, 80}, {443, 443}}}, "80,443"},
        {"1,65535", {{{1, 1}, {65535, 65535}}}, "1,65535"},
        {"0x50", {{{80, 80}}}, "80"},
        {"0X1bB", {{{443, 443}}}, "443"},
        {"3-3", {{{3, 3}}}, "3"},
        {"0", std::nullopt, ""},
        {"65536", std::nullopt, ""},
        {"70000", std::nullopt, ""},
        {"1-65536", std::nullopt, ""},
        {"9-3", std::nullopt, ""},
        {"4294967295", std::nullopt, ""},
        {"4294967296", std::nullopt, ""},
        {"-5", std::nullopt, ""},
        {"443,abc", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"80,", std::nullopt, ""},
        {"80-", std::nullopt, ""},
        {"1-2-3", std::nullopt, ""},
        {"abc", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = parsePortRanges(row.text);
        ASSERT_EQ(parsed.has_value(), row.ranges.has_value());
        if (!parsed) continue;
        ASSERT_EQ(parsed->size(), qsizetype(row.ranges->size()));
        for (qsizetype i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].from(), (*row.ranges)[i].first);
            EXPECT_EQ((*parsed)[i].to(), (*row.ranges)[i].second);
        }
        EXPECT_EQ(formatPortRanges(*parsed), row.formatted);
        EXPECT_EQ(formatPortRanges(*parsePortRanges(formatPortRanges(*parsed))), row.formatted);
    }
    EXPECT_EQ(formatPortRanges({}), "");
}

TEST(Validators, NodePorts) {
    x::OutboundHandlerConfig node;
    EXPECT_EQ(portsText(node), "");
    EXPECT_EQ(singlePortOf(node), 0u);
    node.set_port(443);
    EXPECT_EQ(portsText(node), "443");
    auto* range = node.add_ports();
    range->set_from(1000);
    range->set_to(2000);
    EXPECT_EQ(portsText(node), "1000-2000");
    EXPECT_EQ(singlePortOf(node), 443u);
}
