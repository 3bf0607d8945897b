/*
 * Exercises the ordering of node rows and the parsing of in-use tags into node ids. Small builders
 * make rows with known ids, the sort functions order them, and the results are compared as id
 * lists, so an expectation reads as the visible order. The column cases run through one
 * parameterized test that also checks the plain sort against the variant reporting where each row
 * came from. Separate tests cover the order without a sort, names taken from the configuration,
 * and tags that are not ids.
 */
#include "NodeSort.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace nodes;
using settings::Col;

namespace {

// A shown row with the given id and fields; the protocol text and the name are set directly, as
// they are computed once when a row is made.
NodeRowPtr row(std::int64_t id, const std::function<void(db::OutboundHandler&)>& fill = {},
               QString protocolText = {}) {
    // The default tag is set before fill runs, so named() can replace it. An empty fill is skipped
    // because calling an empty std::function throws.
    db::OutboundHandler handler;
    handler.id = id;
    handler.config.mutable_outbound()->set_tag("node " + std::to_string(id));
    if (fill) fill(handler);
    // The name must be read before the next line moves handler away; braced initializers are
    // evaluated left to right, so reading it there would come too late.
    QString name = QString::fromStdString(handler.config.outbound().tag());
    return std::make_shared<const NodeRow>(NodeRow{std::move(handler), std::move(protocolText), std::move(name)});
}

NodeRowPtr named(std::int64_t id, const std::string& name) {
    return row(id, [&](db::OutboundHandler& h) { h.config.mutable_outbound()->set_tag(name); });
}

std::vector<std::int64_t> ids(const NodeRows& rows) {
    std::vector<std::int64_t> out;
    for (const auto& r : rows) out.push_back(r->id());
    return out;
}

// The direction in sort is 1 for ascending and -1 for descending; expected lists the ids from top
// to bottom.
struct SortCase {
    const char* name;
    NodeRows rows;
    NodeSortSpec sort;
    std::vector<std::int64_t> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortByColumn : public ::testing::TestWithParam<SortCase> {};

// Each sorted row names the place it was given at, so the table can move its rows by them.
void expectPlacesOf(const NodeRows& given, const SortedNodeRows& sorted) {
    // An empty from means that no row moved, so the rows must then equal the given ones exactly.
    if (sorted.from.empty()) {
        EXPECT_EQ(sorted.rows, given);
        return;
    }
    // A fatal failure here leaves only this helper, which keeps the loop from indexing past the
    // end of from.
    ASSERT_EQ(sorted.from.size(), static_cast<std::size_t>(given.size()));
    for (qsizetype i = 0; i < sorted.rows.size(); ++i)
        EXPECT_EQ(sorted.rows[i], given[sorted.from[static_cast<std::size_t>(i)]]) << "at " << i;
}

TEST_P(SortByColumn, OrdersByTheColumnsKeyAndKeepsTies) {
    const auto& c = GetParam();
    EXPECT_EQ(ids(sortNodeRows(c.rows, c.sort, 0, 0)), c.expected);
    const SortedNodeRows sorted = sortNodeRowsWithPlaces(c.rows, c.sort, 0, 0);
    EXPECT_EQ(ids(sorted.rows), c.expected);
    expectPlacesOf(c.rows, sorted);
}

// The value is captured by copy since the returned lambda outlives this call. In the cases 0 sorts
// after the positive latencies and -1 after 0, so 0, 120, -1, 50 ascending gives 50, 120, 0, -1.
const auto ping = [](std::int64_t value) { return [value](db::OutboundHandler& h) { h.ping = value; }; };
// A mark of 2 ties with 1, so descending 2, 1, 2 keeps its given order. Negative marks still
// differ by value: -1 comes before the int64 minimum, a pair with 1 whose plain subtraction would
// overflow.
const auto ok = [](std::int64_t value) { return [value](db::OutboundHandler& h) { h.ok = value; }; };
const auto speed = [](double value) { return [value](db::OutboundHandler& h) { h.speed = value; }; };
const auto selected = [](bool value) { return [value](db::OutboundHandler& h) { h.selected = value; }; };
// Only the pointer is captured, so code must outlive the row's construction, as string literals
// do.
const auto country = [](const char* code) { return [code](db::OutboundHandler& h) { h.countryCode = code; }; };

// Text is compared with case: "Berlin" precedes "amsterdam" because 'B' (66) is below 'a' (97).
// The address and sni cases give ids 3, 1, 2 so that an accidental sort by id would show. The last
// argument turns case names into test names, which must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sort, SortByColumn,
    ::testing::Values(
        SortCase{"latency_untested_last", {row(1, ping(0)), row(2, ping(120)), row(3, ping(-1)), row(4, ping(50))},
                 {Col::ping, 1}, {4, 2, 1, 3}},
        SortCase{"latency_reversed_untested_first", {row(1, ping(0)), row(2, ping(120)), row(3, ping(50))},
                 {Col::ping, -1}, {1, 2, 3}},
        SortCase{"usable_ranks_rechecked_like_tested",
                 {row(1, ok(2)), row(2, ok(-1)), row(3, ok(1)), row(4, ok(0)), row(5, ok(2)), row(6, ok(-2))},
                 {Col::usable, -1}, {1, 3, 5, 4, 2, 6}},
        SortCase{"usable_ascending_keeps_ties",
                 {row(1, ok(1)), row(2, ok(-1)), row(3, ok(0)), row(4, ok(2)), row(5, ok(-1)), row(6, ok(0))},
                 {Col::usable, 1}, {2, 5, 3, 6, 1, 4}},
        SortCase{"usable_marks_far_apart",
                 {row(1, ok(1)), row(2, ok(std::numeric_limits<std::int64_t>::min())), row(3, ok(-1)), row(4, ok(0)),
                  row(5, ok(std::numeric_limits<std::int64_t>::min()))},
                 {Col::usable, -1}, {1, 4, 3, 2, 5}},
        SortCase{"speed_fastest_first", {row(1, speed(3.5)), row(2, speed(40)), row(3, speed(0)), row(4, speed(40))},
                 {Col::speed, -1}, {2, 4, 1, 3}},
        SortCase{"active_selected_first_in_order",
                 {row(1, selected(false)), row(2, selected(true)), row(3, selected(false)), row(4, selected(true))},
                 {Col::active, -1}, {2, 4, 1, 3}},
        SortCase{"active_ascending_selected_last_in_order",
                 {row(1, selected(true)), row(2, selected(false)), row(3, selected(true)), row(4, selected(false))},
                 {Col::active, 1}, {2, 4, 1, 3}},
        SortCase{"area_by_code_text", {row(1, country("US")), row(2, country("")), row(3, country("DE"))},
                 {Col::countryIcon, 1}, {2, 3, 1}},
        SortCase{"remark_by_name", {named(1, "tokyo"), named(2, "Berlin"), named(3, "amsterdam")},
                 {Col::remark, 1}, {2, 3, 1}},
        SortCase{"name_over_protocol_by_name_too", {named(1, "tokyo"), named(2, "Berlin"), named(3, "amsterdam")},
                 {Col::remarkProtocol, 1}, {2, 3, 1}},
        SortCase{"protocol_by_its_text",
                 {row(1, {}, "VMess/WS/TLS"), row(2, {}, "Shadowsocks"), row(3, {}, "VLESS/Reality")},
                 {Col::protocol, -1}, {1, 3, 2}},
        SortCase{"address_keeps_the_order", {row(3), row(1), row(2)}, {Col::address, 1}, {3, 1, 2}},
        SortCase{"sni_keeps_the_order", {row(3), row(1), row(2)}, {Col::sni, -1}, {3, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeSort, WithoutASortTheRowsInUseComeFirst) {
    const NodeRows rows{row(1), row(2), row(3), row(4), row(5)};
    // With 4 in use it leads and the others keep their order; with 5 and 2, both lead, 2 ahead of
    // 5; zeros move nothing.
    EXPECT_EQ(ids(sortNodeRows(rows, std::nullopt, 4, 0)), (std::vector<std::int64_t>{4, 1, 2, 3, 5}));
    EXPECT_EQ(ids(sortNodeRows(rows, std::nullopt, 5, 2)), (std::vector<std::int64_t>{2, 5, 1, 3, 4}));
    EXPECT_EQ(ids(sortNodeRows(rows, std::nullopt, 0, 0)), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    expectPlacesOf(rows, sortNodeRowsWithPlaces(rows, std::nullopt, 5, 2));
    EXPECT_TRUE(sortNodeRowsWithPlaces(rows, std::nullopt, 0, 0).from.empty());
    // A sort decides alone; only the core's report moves the rows in use up.
    const NodeRows tested{row(1, ping(10)), row(2, ping(20))};
    // Row 2 is in use, yet row 1 stays first because its latency of 10 is below 20.
    EXPECT_EQ(ids(sortNodeRows(tested, NodeSortSpec{Col::ping, 1}, 2, 0)), (std::vector<std::int64_t>{1, 2}));
}

// The name a row is sorted by is taken from the configuration when the row is made, of a single
// node and of a chain alike, and a changed copy keeps it.
TEST(NodeSort, MadeRowsSortByTheNameInTheirConfiguration) {
    db::OutboundHandler single;
    single.id = 1;
    single.config.mutable_outbound()->set_tag("tokyo");
    db::OutboundHandler chain;
    chain.id = 2;
    chain.config.mutable_chain()->set_tag("Berlin");
    const NodeRowPtr made = makeNodeRow(single);
    const NodeRows rows{withHandler(made, [](db::OutboundHandler& h) { h.ok = 1; }), makeNodeRow(chain)};
    // The changed copy still sorts as "tokyo", after the chain's "Berlin", and the reversed sort
    // swaps the two.
    EXPECT_EQ(ids(sortNodeRows(rows, NodeSortSpec{Col::remark, 1}, 0, 0)), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(ids(sortNodeRows(rows, NodeSortSpec{Col::remark, -1}, 0, 0)), (std::vector<std::int64_t>{1, 2}));
}

struct TagCase {
    const char* tag;
    std::int64_t id;
};

// The whole tag has to be digits that fit in int64: twenty nines overflow and give 0, while the
// int64 maximum is accepted. A sign or a leading space also gives 0, the value that moves no row
// up in the sort tests.
TEST(NodeSort, AnInUseTagIsANodeIdOnlyWhenItIsADecimalNumber) {
    for (const auto& c : {TagCase{"7", 7}, TagCase{"direct", 0}, TagCase{"", 0}, TagCase{"12abc", 0},
                          TagCase{"99999999999999999999", 0}, TagCase{"9223372036854775807", 9223372036854775807},
                          TagCase{"-5", 0}, TagCase{" 7", 0}}) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(inUseIdOfTag(c.tag), c.id);
    }
}

} // namespace
