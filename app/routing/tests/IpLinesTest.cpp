/*
 * Follows typed IP text through its whole path: the parser turns lines into ranges or reports the
 * first bad line, the ranges become protobuf messages, and these are written back as display text.
 * The table test runs that chain end to end, so its expectations can be read as plain text.
 * Display text hides a full-length prefix, so another test compares the raw bytes and the prefix.
 * The rule condition takes a single range, requires a slash, and stores uniform text instead of a
 * message.
 */
#include "AppLocalizations.h"
#include "CidrText.h"
#include "IpLines.h"
#include "RuleConditions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace routing {
namespace {

using x::common::geo::CIDR;

// Builds the expected message with inet_pton, independently of the parser under test. A colon in
// the address selects IPv6.
CIDR range(const char* address, quint32 prefix) {
    CIDR cidr;
    // Sixteen bytes hold an IPv6 address, and an IPv4 address fills only the first four.
    unsigned char bytes[16];
    const bool v6 = std::string_view(address).find(':') != std::string_view::npos;
    // inet_pton returns 1 only for a well-formed address, so a typing slip in a test is reported
    // with its text.
    EXPECT_EQ(inet_pton(v6 ? AF_INET6 : AF_INET, address, bytes), 1) << address;
    // The length matters: 4 bytes mean IPv4 and 16 mean IPv6, and copying the whole buffer for
    // IPv4 would change the address family.
    cidr.set_ip(bytes, v6 ? 16 : 4);
    cidr.set_prefix(prefix);
    return cidr;
}

// Goes through toCidrs, so the conversion to messages is tested along with the parser. No ranges
// give an empty list.
std::vector<std::string> texts(const QList<IpRange>& ranges) {
    std::vector<std::string> out;
    for (const CIDR& r : toCidrs(ranges)) out.push_back(cidrToText(r).toStdString());
    return out;
}

// A passing case leaves the last two fields at their defaults, no error and line -1. Error lines
// count from 0.
struct LinesCase {
    const char* name;
    QString text;
    std::vector<std::string> shown;  // cidrToText of each range, when the text passes
    std::optional<IpLineError> error = std::nullopt;
    qsizetype errorLine = -1;
    friend void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }
};

class IpLinesTable : public ::testing::TestWithParam<LinesCase> {};

TEST_P(IpLinesTable, ChecksAndReadsInOnePass) {
    const LinesCase& c = GetParam();
    const IpLines lines = parseIpLines(c.text);
    EXPECT_EQ(lines.error, c.error);
    EXPECT_EQ(lines.errorLine, c.errorLine);
    // Compared in failing cases too, whose expected list is empty: one bad line discards the good
    // ones before it.
    EXPECT_EQ(texts(lines.ranges), c.shown);
}

// A bad line with a slash is an invalid CIDR and one without is an invalid IP, whichever part is
// wrong: the same zone id gives both errors. Spaces are accepted around the prefix number but not
// around the address. The prefix may have a sign or be hexadecimal, so 0x10 reads as 16. Only line
// feeds separate lines, so a carriage return stays in its line and spoils the address.
INSTANTIATE_TEST_SUITE_P(
    All, IpLinesTable,
    ::testing::Values(
        LinesCase{"ipv4_address_gets_32", "10.0.0.1", {"10.0.0.1"}},
        LinesCase{"ipv4_range", "10.0.0.0/24", {"10.0.0.0/24"}},
        LinesCase{"ipv6_address_gets_128", "::1", {"::1"}},
        LinesCase{"ipv6_range", "2001:db8::/32", {"2001:db8::/32"}},
        LinesCase{"ipv6_standard_form", "2001:0DB8:0:0::1/64", {"2001:db8::1/64"}},
        LinesCase{"ipv4_tail", "::ffff:1.2.3.4", {"::ffff:1.2.3.4"}},
        LinesCase{"full_prefix_shows_the_address", "10.0.0.1/32\n::1/128", {"10.0.0.1", "::1"}},
        LinesCase{"prefix_read_as_the_check_reads_it", "1.2.3.4/+8\n1.2.3.4/0x10\n1.2.3.4/ 24 ",
                  {"1.2.3.4/8", "1.2.3.4/16", "1.2.3.4/24"}},
        LinesCase{"empty_lines_skipped", "10.0.0.1\n\n\n10.0.0.0/8\n", {"10.0.0.1", "10.0.0.0/8"}},
        LinesCase{"only_line_feeds_add_nothing", "\n\n", {}},
        LinesCase{"empty_field_adds_nothing", "", {}},
        LinesCase{"repeats_kept", "10.0.0.1\n10.0.0.1", {"10.0.0.1", "10.0.0.1"}},
        LinesCase{"second_line_not_an_address", "10.0.0.1\nexample.com", {}, IpLineError::invalidIp, 1},
        LinesCase{"first_bad_line_wins", "10.0.0.0/33\nnope", {}, IpLineError::invalidCidr, 0},
        LinesCase{"prefix_too_long_v4", "10.0.0.0/33", {}, IpLineError::invalidCidr, 0},
        LinesCase{"prefix_too_long_v6", "fd00::/129", {}, IpLineError::invalidCidr, 0},
        LinesCase{"ipv4_prefix_up_to_32_only", "10.0.0.0/64", {}, IpLineError::invalidCidr, 0},
        LinesCase{"negative_prefix", "10.0.0.0/-1", {}, IpLineError::invalidCidr, 0},
        LinesCase{"two_slashes", "1.2.3.4/24/5", {}, IpLineError::invalidCidr, 0},
        LinesCase{"empty_prefix", "1.2.3.4/", {}, IpLineError::invalidCidr, 0},
        LinesCase{"prefix_not_a_number", "1.2.3.4/a", {}, IpLineError::invalidCidr, 0},
        LinesCase{"leading_space", " 10.0.0.1", {}, IpLineError::invalidIp, 0},
        LinesCase{"trailing_space", "10.0.0.1 ", {}, IpLineError::invalidIp, 0},
        LinesCase{"space_before_slash", "10.0.0.0 /24", {}, IpLineError::invalidCidr, 0},
        LinesCase{"blank_line_is_not_empty", "10.0.0.1\n  ", {}, IpLineError::invalidIp, 1},
        LinesCase{"zone_id", "fe80::1%eth0", {}, IpLineError::invalidIp, 0},
        LinesCase{"zone_id_with_prefix", "fe80::1%eth0/64", {}, IpLineError::invalidCidr, 0},
        LinesCase{"bracketed_ipv6", "[::1]", {}, IpLineError::invalidIp, 0},
        LinesCase{"octet_too_big", "256.0.0.1", {}, IpLineError::invalidIp, 0},
        LinesCase{"carriage_return", "10.0.0.1\r\n10.0.0.2", {}, IpLineError::invalidIp, 0},
        LinesCase{"nul_inside", QString::fromUtf8("10.0.0.1\0junk", 13), {}, IpLineError::invalidIp, 0},
        LinesCase{"overlong_text", QString(100, u'1'), {}, IpLineError::invalidIp, 0},
        LinesCase{"not_ascii", "１０.0.0.1", {}, IpLineError::invalidIp, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IpLines, StoreTheRawBytesAndPrefix) {
    const IpLines lines = parseIpLines(u"10.0.0.0/24\n::1");
    ASSERT_TRUE(lines.isValid());
    const QList<CIDR> cidrs = toCidrs(lines.ranges);
    ASSERT_EQ(cidrs.size(), 2);
    // Comparing the serialized form checks the address bytes and the prefix together. The second
    // line has no prefix and must get 128.
    EXPECT_EQ(cidrs[0].SerializeAsString(), range("10.0.0.0", 24).SerializeAsString());
    EXPECT_EQ(cidrs[1].SerializeAsString(), range("::1", 128).SerializeAsString());
}

TEST(IpLines, ErrorTextsInBothLanguages) {
    const settings::AppLocalizations zh(settings::Language::zh);
    const settings::AppLocalizations en(settings::Language::en);
    EXPECT_EQ(ipLineErrorText(IpLineError::invalidIp, zh), "无效的IP");
    EXPECT_EQ(ipLineErrorText(IpLineError::invalidIp, en), "Invalid IP");
    EXPECT_EQ(ipLineErrorText(IpLineError::invalidCidr, zh), "无效的CIDR");
    EXPECT_EQ(ipLineErrorText(IpLineError::invalidCidr, en), "Invalid CIDR");
}

TEST(CidrToText, MarksAnAddressOfAnotherLengthInsteadOfFailing) {
    CIDR damaged;
    // Three bytes are neither an IPv4 nor an IPv6 address. The text then shows them in hexadecimal
    // and keeps the prefix.
    damaged.set_ip(std::string("\x0a\x0b\x0c", 3));
    damaged.set_prefix(24);
    EXPECT_EQ(cidrToText(damaged), "<invalid address: 0a0b0c>/24");
    // An unset message has no bytes and prefix 0, and it too must give text.
    EXPECT_EQ(cidrToText(CIDR()), "<invalid address: >/0");
}

TEST(IpCondition, StoresTheCanonicalRangeText) {
    struct Case {
        const char* typed;
        std::optional<std::string> stored;
    };
    // A leading zero does not mean octal: 024 is stored as 24, where octal would give 20. A bare
    // address is refused here, although the line parser accepts it.
    const Case cases[] = {
        {"1.2.3.4/+8", "1.2.3.4/8"},
        {"10.0.0.0/24", "10.0.0.0/24"},
        {"fd00::/64", "fd00::/64"},
        {"10.0.0.0/ 024 ", "10.0.0.0/24"},
        {"10.0.0.0/0x8", "10.0.0.0/8"},
        {"10.0.0.1", std::nullopt},
        {"10.0.0.0/33", std::nullopt},
        {"fd00::/129", std::nullopt},
        {"a.b/8", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new rule for each case, so the sizes checked below count this case's entry alone.
        x::RuleConfig rule;
        EXPECT_EQ(addDestinationCidr(rule, QString::fromUtf8(c.typed)), c.stored.has_value());
        if (c.stored) {
            ASSERT_EQ(rule.dstcidrs_size(), 1);
            EXPECT_EQ(rule.dstcidrs(0), *c.stored);
        } else {
            // A refused text must leave the rule as it was, not with an empty entry.
            EXPECT_EQ(rule.dstcidrs_size(), 0);
        }
    }
}

} // namespace
} // namespace routing
