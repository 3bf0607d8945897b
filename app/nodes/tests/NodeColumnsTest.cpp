/*
 * Checks the rules behind the node table as plain functions, without building a table: which
 * columns show at a given width, how wide they are, how taps on a header step through the sort,
 * and when a row is marked. Expected results are mostly listed as tables of cases, with widths
 * chosen on both sides of a threshold. A change to a threshold or default therefore has to be made
 * here as well.
 */
#include "NodeColumns.h"

#include <gtest/gtest.h>

namespace nodes::testing {
namespace {

using settings::Col;
using settings::ProxySelectorMode;

// The cases fill the fields by position, so their order matters. The last three have defaults that
// suit most cases, and only cases about those flags spell them out.
struct ColumnsCase {
    const char* name;
    int width;
    NodeColumnVisibility columns;
    QList<Col> expected;
    bool multiSelect = false;
    bool usesProxySelector = true;
    ProxySelectorMode mode = ProxySelectorMode::manual;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const ColumnsCase& value, std::ostream* out) { *out << value.name; }
};

class VisibleNodeColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(VisibleNodeColumns, FollowTheWidthAndTheFlags) {
    const auto& c = GetParam();
    // The order of arguments differs from that of the fields. Both flags are bool, so swapping
    // them would still compile.
    EXPECT_EQ(visibleNodeColumns(c.width, c.usesProxySelector, c.mode, c.multiSelect, c.columns), c.expected);
}

// Flags not named here keep the struct's own defaults, so the cases also notice when a default
// changes.
constexpr NodeColumnVisibility kDefaultColumns{};
constexpr NodeColumnVisibility kProtocolColumnOn{.protocol = true};
constexpr NodeColumnVisibility kOkAndLatencyOff{.ok = false, .latency = false};
constexpr NodeColumnVisibility kOkAndLatencyOn{.ok = true, .latency = true};
constexpr NodeColumnVisibility kSpeedOff{.speed = false};

// At 599 the ok and latency flags decide about the usable and ping columns; at 600 both show even
// with the flags off. With the protocol flag on, the protocol is folded into remarkProtocol up to
// 679 and has its own column from 680; at 700 that column shows with the flag off too. The address
// joins at 901, not yet at 900, and sni at 1200, not yet at 1199. The active column needs its
// flag, the proxy selector and manual mode together.
INSTANTIATE_TEST_SUITE_P(
    All, VisibleNodeColumns,
    ::testing::Values(
        ColumnsCase{"w599_ok_and_latency_off", 599, kOkAndLatencyOff,
                    {Col::countryIcon, Col::remark, Col::speed, Col::active}},
        ColumnsCase{"w599_ok_and_latency_on", 599, kOkAndLatencyOn,
                    {Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w599_protocol_on", 599, NodeColumnVisibility{.protocol = true, .ok = false},
                    {Col::countryIcon, Col::remarkProtocol, Col::speed, Col::active}},
        ColumnsCase{"w600_ok_and_latency_off", 600, kOkAndLatencyOff,
                    {Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w650_protocol_off", 650, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w650_protocol_on", 650, kProtocolColumnOn,
                    {Col::countryIcon, Col::remarkProtocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w679_protocol_on", 679, kProtocolColumnOn,
                    {Col::countryIcon, Col::remarkProtocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w680_protocol_on", 680, kProtocolColumnOn,
                    {Col::countryIcon, Col::remark, Col::protocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w700_protocol_off", 700, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::protocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w700_protocol_on", 700, kProtocolColumnOn,
                    {Col::countryIcon, Col::remark, Col::protocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w900", 900, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::protocol, Col::usable, Col::speed, Col::ping, Col::active}},
        ColumnsCase{"w901", 901, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::address, Col::protocol, Col::usable, Col::speed, Col::ping,
                     Col::active}},
        ColumnsCase{"w1199", 1199, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::address, Col::protocol, Col::usable, Col::speed, Col::ping,
                     Col::active}},
        ColumnsCase{"w1200", 1200, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::address, Col::protocol, Col::sni, Col::usable, Col::speed,
                     Col::ping, Col::active}},
        ColumnsCase{"w1200_speed_off", 1200, kSpeedOff,
                    {Col::countryIcon, Col::remark, Col::address, Col::protocol, Col::sni, Col::usable, Col::ping,
                     Col::active}},
        ColumnsCase{"w1200_active_off", 1200, NodeColumnVisibility{.active = false},
                    {Col::countryIcon, Col::remark, Col::address, Col::protocol, Col::sni, Col::usable, Col::speed,
                     Col::ping}},
        ColumnsCase{"multi_select_first", 650, kDefaultColumns,
                    {Col::select, Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping, Col::active},
                    true},
        ColumnsCase{"active_hidden_without_proxy_selector", 650, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping}, false, false},
        ColumnsCase{"active_hidden_in_auto_mode", 650, kDefaultColumns,
                    {Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping}, false, true,
                    ProxySelectorMode::auto_}),
    [](const auto& info) { return std::string(info.param.name); });

// For the fixed widths 600 is still narrow and 601 is wide, whereas the set of columns already
// grows at 600 itself.
TEST(NodeColumnWidth, FixedWidthsNarrowAtSixHundredAndWideAbove) {
    struct Case {
        Col column;
        std::optional<int> narrow;
        std::optional<int> wideChinese;
        std::optional<int> wideOther;
    };
    // Language matters only in the wide layout, so one narrow value serves both. Ping, for
    // example, is 47 at 600, and at 601 it is 47 in Chinese and 69 otherwise. Empty values mean
    // that the column has no fixed width.
    const Case cases[] = {
        {Col::select, 40, 40, 40},      {Col::countryIcon, 45, 45, 45},
        {Col::protocol, 152, 152, 152}, {Col::usable, 36, 47, 60},
        {Col::speed, 47, 47, 58},       {Col::ping, 47, 47, 69},
        {Col::active, 47, 64, 64},      {Col::remark, {}, {}, {}},
        {Col::remarkProtocol, {}, {}, {}}, {Col::address, {}, {}, {}},
        {Col::sni, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        EXPECT_EQ(nodeColumnWidth(c.column, 600, true), c.narrow);
        EXPECT_EQ(nodeColumnWidth(c.column, 600, false), c.narrow);
        EXPECT_EQ(nodeColumnWidth(c.column, 601, true), c.wideChinese);
        EXPECT_EQ(nodeColumnWidth(c.column, 601, false), c.wideOther);
        // A column shares the left-over width exactly when it has no fixed one.
        EXPECT_EQ(nodeColumnShare(c.column) > 0, !c.narrow.has_value());
    }
    // The shares are relative weights: with remark, address and sni shown together, they stand at
    // 3, 3 and 2 of 8.
    EXPECT_EQ(nodeColumnShare(Col::remark), 3);
    EXPECT_EQ(nodeColumnShare(Col::remarkProtocol), 3);
    EXPECT_EQ(nodeColumnShare(Col::address), 3);
    EXPECT_EQ(nodeColumnShare(Col::sni), 2);
}

// The step is told from the current direction compared with the column's default. Ping goes from
// none to 1, then -1, then none; speed starts the other way, from none to -1, then 1, then none.
TEST(NextNodeSort, ThreeTapsGiveDefaultThenReverseThenNone) {
    struct Case {
        Col column;
        int direction;
    };
    const Case cases[] = {{Col::countryIcon, 1}, {Col::remark, 1}, {Col::remarkProtocol, 1}, {Col::protocol, 1},
                          {Col::ping, 1},        {Col::usable, -1}, {Col::speed, -1},         {Col::active, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        EXPECT_TRUE(isSortableColumn(c.column));
        EXPECT_EQ(defaultSortDirection(c.column), c.direction);
        const auto first = nextNodeSort(std::nullopt, c.column);
        EXPECT_EQ(first, (NodeSortSpec{c.column, c.direction}));
        const auto second = nextNodeSort(first, c.column);
        EXPECT_EQ(second, (NodeSortSpec{c.column, -c.direction}));
        EXPECT_EQ(nextNodeSort(second, c.column), std::nullopt);
    }
}

// Only a tap on the column already sorted by moves on to the reverse. Remark and remarkProtocol
// count as different columns here: a tap on remarkProtocol while remark is at 1 starts at 1 again
// instead of turning to -1.
TEST(NextNodeSort, AnotherColumnStartsAtItsDefaultAndAFixedOneChangesNothing) {
    const NodeSortSpec byPing{Col::ping, -1};
    EXPECT_EQ(nextNodeSort(byPing, Col::speed), (NodeSortSpec{Col::speed, -1}));
    EXPECT_EQ(nextNodeSort(NodeSortSpec{Col::remark, 1}, Col::remarkProtocol), (NodeSortSpec{Col::remarkProtocol, 1}));
    for (const Col fixed : {Col::select, Col::address, Col::sni}) {
        SCOPED_TRACE(static_cast<int>(fixed));
        EXPECT_FALSE(isSortableColumn(fixed));
        // A tap on a column that cannot be sorted hands back the current sort, whether there is
        // one or not.
        EXPECT_EQ(nextNodeSort(byPing, fixed), byPing);
        EXPECT_EQ(nextNodeSort(std::nullopt, fixed), std::nullopt);
    }
}

// Equal ids are not enough for a mark: the connection and auto mode are needed too. An in-use id
// of 0 means no node, so even a row with id 0 stays unmarked.
TEST(RowMarks, InUseMarksOnlyWhileConnectedInAutoMode) {
    struct Case {
        const char* name;
        std::int64_t rowId;
        std::int64_t inUseId;
        bool connected;
        ProxySelectorMode mode;
        bool inUse;
    };
    const Case cases[] = {
        {"used_row", 7, 7, true, ProxySelectorMode::auto_, true},
        {"other_row", 8, 7, true, ProxySelectorMode::auto_, false},
        {"disconnected", 7, 7, false, ProxySelectorMode::auto_, false},
        {"manual_mode", 7, 7, true, ProxySelectorMode::manual, false},
        {"none_in_use", 0, 0, true, ProxySelectorMode::auto_, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRowInUse(c.rowId, c.inUseId, c.connected, c.mode), c.inUse);
    }
}

// Two separate grounds lead to a mark. A node in use over IPv4 or IPv6 is marked even in a wide
// table with the active column shown, while a selected row needs all its conditions at once.
TEST(RowMarks, ShownForARowInUseOrASelectedRowOfANarrowManualTableWithoutSelectColumn) {
    struct Case {
        const char* name;
        RowMarkInputs inputs;
        bool shown;
    };
    // Meets every condition for marking a selected row. The cases below each break just one of
    // them, so a false result points to that condition.
    const RowMarkInputs selectedManualNarrow{
        .activeColumn = false, .mode = ProxySelectorMode::manual, .selected = true, .narrowLayout = true};
    // Changes a copy, so one case cannot affect the next.
    const auto with = [&](auto change) {
        RowMarkInputs inputs = selectedManualNarrow;
        change(inputs);
        return inputs;
    };
    const Case cases[] = {
        {"ipv4_in_use", RowMarkInputs{.inUse4 = true, .activeColumn = true, .narrowLayout = false}, true},
        {"ipv6_in_use", RowMarkInputs{.inUse6 = true, .activeColumn = true, .narrowLayout = false}, true},
        {"nothing", RowMarkInputs{}, false},
        {"selected_manual_narrow", selectedManualNarrow, true},
        {"select_column_shown", with([](auto& i) { i.activeColumn = true; }), false},
        {"wide", with([](auto& i) { i.narrowLayout = false; }), false},
        {"auto_mode", with([](auto& i) { i.mode = ProxySelectorMode::auto_; }), false},
        {"not_selected", with([](auto& i) { i.selected = false; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showRowMarks(c.inputs), c.shown);
    }
}

} // namespace
} // namespace nodes::testing
