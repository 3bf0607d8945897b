/*
 * Checks which log items a filter lets through and when a filter counts as open. Small builders
 * make entries and filters that set just the fields a case needs. A table pairs a filter and an
 * item with the expected answer, and one parameterized test passes each row to filterAccepts. The
 * last test takes the default filter and changes one setting at a time, expecting isOpen to turn
 * false.
 */
#include "ConnectionLogFilter.h"

#include <gtest/gtest.h>

#include <functional>

namespace logs {
namespace {

// Leaving out sniff or mapped gives a null string, so a search in such a row cannot match through
// those two fields.
ConnectionLogEntry entry(const QString& tag, const QString& dst, const QString& sniff = {}, const QString& mapped = {}) {
    ConnectionLogEntry e;
    e.tag = tag;
    e.dst = dst;
    e.sniffDomain = sniff;
    e.ipToDomain = mapped;
    return e;
}

// The counters are optional because a missing value differs from zero: 0 bytes in one direction is
// a problem, while std::nullopt in both means the connection has not ended and is not reported as
// one.
ConnectionLogEntry ended(const QString& error, std::optional<std::uint32_t> up, std::optional<std::uint32_t> down) {
    ConnectionLogEntry e = entry(QStringLiteral("12"), QStringLiteral("a.example.com"));
    e.errorText = error;
    e.up = up;
    e.down = down;
    return e;
}

// Filled by position, so a change in the order of RejectLogEntry's members must be followed here.
RejectLogEntry reject(const QString& dst, const QString& domain) { return {QDateTime(), dst, domain, {}, {}}; }

// Applies the change to a fresh default filter, so a row states only what differs and no setting
// leaks from one row to another.
ConnectionLogFilter with(const std::function<void(ConnectionLogFilter&)>& change) {
    ConnectionLogFilter filter;
    change(filter);
    return filter;
}

ConnectionLogFilter searching(const char* text) {
    return with([text](ConnectionLogFilter& f) { f.searchText = QString::fromUtf8(text); });
}

// The show switches keep their defaults, so rows using this filter turn on the error text and byte
// counts alone.
const ConnectionLogFilter kProblemsOnly = with([](ConnectionLogFilter& f) { f.problemsOnly = true; });
const QString kIp = QStringLiteral("1.2.3.4");
const QString kDirect = QStringLiteral("direct");
// A tag other than "direct" falls under showProxy: both "12" and "3-12" are used below as proxy
// connections.
const QString kNode = QStringLiteral("12");

// One row type serves status, reject and connection entries, since ConnectionLogItem can be built
// from each of them.
struct AcceptCase {
    const char* name;
    ConnectionLogFilter filter;
    ConnectionLogItem item;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class FilterAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(FilterAccepts, AsTheFilterSays) { EXPECT_EQ(filterAccepts(GetParam().filter, GetParam().item), GetParam().accepted); }

INSTANTIATE_TEST_SUITE_P(
    All, FilterAccepts,
    ::testing::Values(
        AcceptCase{"status_never", {}, ConnectionStatusLogEntry{}, false},
        AcceptCase{"reject_shown", {}, reject(kIp, {}), true},
        AcceptCase{"reject_hidden", with([](auto& f) { f.showReject = false; }), reject(kIp, {}), false},
        AcceptCase{"reject_search_in_domain", searching("ads"), reject(kIp, QStringLiteral("ads.example.com")), true},
        AcceptCase{"reject_search_in_domain_middle", searching("example"), reject(kIp, QStringLiteral("ads.example.com")), true},
        AcceptCase{"reject_search_in_domain_end", searching(".com"), reject(kIp, QStringLiteral("ads.example.com")), true},
        AcceptCase{"reject_search_in_dst_without_domain", searching("1.2.3"), reject(kIp, {}), true},
        AcceptCase{"reject_search_in_dst_end", searching("3.4"), reject(kIp, {}), true},
        AcceptCase{"reject_search_not_in_dst_beside_domain", searching("1.2.3"), reject(kIp, QStringLiteral("ads.example.com")), false},
        AcceptCase{"direct_hidden", with([](auto& f) { f.showDirect = false; }), entry(kDirect, kIp), false},
        AcceptCase{"direct_shown_with_proxy_hidden", with([](auto& f) { f.showProxy = false; }), entry(kDirect, kIp), true},
        AcceptCase{"proxy_hidden", with([](auto& f) { f.showProxy = false; }), entry(kNode, kIp), false},
        AcceptCase{"proxy_shown_with_direct_hidden", with([](auto& f) { f.showDirect = false; }), entry(QStringLiteral("3-12"), kIp), true},
        AcceptCase{"search_in_domain_dst", searching("video"), entry(kNode, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_in_domain_dst_middle", searching("example"), entry(kNode, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_in_domain_dst_end", searching("ple.com"), entry(kNode, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_whole_domain_dst", searching("video.example.com"), entry(kNode, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_longer_than_domain_dst", searching("video.example.com."), entry(kNode, QStringLiteral("video.example.com")), false},
        AcceptCase{"search_not_in_domain_dst", searching("audio"), entry(kNode, QStringLiteral("video.example.com")), false},
        AcceptCase{"search_in_sniffed_for_ip_dst", searching("video"), entry(kNode, kIp, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_in_sniffed_end", searching("example.com"), entry(kNode, kIp, QStringLiteral("video.example.com")), true},
        AcceptCase{"search_is_case_sensitive", searching("Video"), entry(kNode, kIp, QStringLiteral("video.example.com")), false},
        AcceptCase{"search_in_mapped_domain", searching("cdn"), entry(kNode, kIp, {}, QStringLiteral("cdn.example.net")), true},
        AcceptCase{"search_in_mapped_domain_middle", searching("example"), entry(kNode, kIp, {}, QStringLiteral("cdn.example.net")), true},
        AcceptCase{"search_in_mapped_domain_end", searching("net"), entry(kNode, kIp, {}, QStringLiteral("cdn.example.net")), true},
        AcceptCase{"search_skips_sniffed_for_domain_dst", searching("video"),
                   entry(kNode, QStringLiteral("a.example.com"), QStringLiteral("video.example.com")), false},
        AcceptCase{"search_in_ip_dst", searching("1.2.3"), entry(kNode, kIp), true},
        AcceptCase{"search_in_ip_dst_middle", searching(".2.3."), entry(kNode, kIp), true},
        AcceptCase{"search_in_ip_dst_end", searching("3.4"), entry(kNode, kIp), true},
        AcceptCase{"problems_error_text", kProblemsOnly, ended(QStringLiteral("reset"), 10, 10), true},
        AcceptCase{"problems_nothing_sent", kProblemsOnly, ended({}, 0, 10), true},
        AcceptCase{"problems_nothing_received", kProblemsOnly, ended({}, 10, 0), true},
        AcceptCase{"problems_clean_end", kProblemsOnly, ended({}, 10, 10), false},
        AcceptCase{"problems_not_ended_yet", kProblemsOnly, ended({}, std::nullopt, std::nullopt), false},
        AcceptCase{"problems_only_after_the_other_tests", with([](auto& f) {
                       // The entry has an error and zero bytes both ways, so it is surely a
                       // problem, yet the hidden proxy tag still keeps it out: problemsOnly
                       // narrows the other switches and does not override them.
                       f.problemsOnly = true;
                       f.showProxy = false;
                   }),
                   ended(QStringLiteral("reset"), 0, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A setting added to the filter needs its own change in this list, or its effect on isOpen goes
// untested.
TEST(ConnectionLogFilterTest, OnlyTheDefaultIsOpen) {
    EXPECT_TRUE(ConnectionLogFilter{}.isOpen());
    // Each generic lambda has its own type; std::function gives them a common one so they fit in
    // an array.
    const std::function<void(ConnectionLogFilter&)> changes[] = {
        [](auto& f) { f.showDirect = false; }, [](auto& f) { f.showProxy = false; },
        [](auto& f) { f.showReject = false; }, [](auto& f) { f.problemsOnly = true; },
        [](auto& f) { f.searchText = QStringLiteral("x"); }};
    for (const auto& change : changes) EXPECT_FALSE(with(change).isOpen());
}

} // namespace
} // namespace logs
