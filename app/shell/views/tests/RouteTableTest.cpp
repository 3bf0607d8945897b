#include "ConnectButtonModel.h"
#include "HomeLayout.h"
#include "RouteTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shell {
namespace {

TEST(RouteTable, RedirectsAndBranches) {
    const RouteTable wide(RouteTableKind::wide);
    const RouteTable narrow(RouteTableKind::narrow);
    EXPECT_EQ(wide.match("/"), (RouteMatch{0, "/node"}));
    EXPECT_EQ(narrow.match("/"), (RouteMatch{0, "/node"}));
    EXPECT_EQ(wide.match("/setting"), (RouteMatch{4, "/setting/account"}));
    EXPECT_EQ(narrow.match("/setting"), (RouteMatch{4, "/setting"}));
    EXPECT_EQ(wide.match("/setting/privacy"), (RouteMatch{4, "/setting/privacy"}));
    EXPECT_EQ(narrow.match("/setting/privacy"), (RouteMatch{4, "/setting/privacy", true}));
    EXPECT_EQ(narrow.match("/server"), (RouteMatch{3, "/server"}));
    EXPECT_EQ(wide.match("/log"), (RouteMatch{1, "/log"}));
    EXPECT_FALSE(wide.match("/nowhere"));
    EXPECT_FALSE(wide.match("/nodes"));
}

TEST(RouteTable, NarrowSettingsPagesCoverTheWindowOverTheList) {
    struct Case {
        RouteTableKind table;
        const char* location;
        QList<RouteMatch> pages;
    };
    const Case cases[] = {
        {RouteTableKind::narrow, "/setting", {{4, "/setting", false}}},
        {RouteTableKind::narrow, "/setting/", {{4, "/setting/", false}}},
        {RouteTableKind::narrow, "/setting/general", {{4, "/setting", false}, {4, "/setting/general", true}}},
        {RouteTableKind::narrow,
         "/setting/advanced/system-proxy",
         {{4, "/setting", false}, {4, "/setting/advanced", true}, {4, "/setting/advanced/system-proxy", true}}},
        {RouteTableKind::narrow, "/route/detail", {{2, "/route/detail", false}}},
        {RouteTableKind::narrow, "/settings", {}},
        {RouteTableKind::wide, "/setting", {{4, "/setting/account", false}}},
        {RouteTableKind::wide, "/setting/general", {{4, "/setting/general", false}}},
        {RouteTableKind::wide, "/setting/advanced/system-proxy", {{4, "/setting/advanced/system-proxy", false}}},
        // A name that is no entry's lands where "/setting" does.
        {RouteTableKind::wide, "/setting/", {{4, "/setting/account", false}}},
        {RouteTableKind::wide, "/setting/nothing", {{4, "/setting/account", false}}},
        {RouteTableKind::wide, "/setting/privacyPolicy", {{4, "/setting/account", false}}},
        {RouteTableKind::wide, "/setting/nothing/general", {{4, "/setting/account", false}}},
        {RouteTableKind::wide, "/", {{0, "/node", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(RouteTable(c.table).pagesOf(c.location), c.pages);
    }
}

TEST(RouteTable, WidthPicksTableAndLayout) {
    EXPECT_EQ(routeTableForWidth(600), RouteTableKind::wide);
    EXPECT_EQ(routeTableForWidth(599.5), RouteTableKind::narrow);
    EXPECT_EQ(routeTableForWidth(std::nan("")), RouteTableKind::wide);
    EXPECT_EQ(homeLayoutForWidth(1600), HomeLayout::wide);
    EXPECT_EQ(homeLayoutForWidth(1599), HomeLayout::middle);
    EXPECT_EQ(homeLayoutForWidth(600), HomeLayout::middle);
    EXPECT_EQ(homeLayoutForWidth(599), HomeLayout::narrow);
}

TEST(RouteTable, DestinationOfLocation) {
    EXPECT_EQ(naviDestinationOf("/setting/account"), NaviDestination::settings);
    EXPECT_EQ(naviDestinationOf("/route/x"), NaviDestination::route);
    EXPECT_FALSE(naviDestinationOf("/other"));
    EXPECT_EQ(toString(NaviDestination::outbound), "NaviDestination.outbound");
}

TEST(ConnectButtonModel, EveryStatus) {
    using core::XStatus;
    struct Case {
        XStatus status;
        bool busy;
        const char* en;
        const char* zh;
        ConnectAction action;
    };
    const Case cases[] = {
        {XStatus::disconnected, false, "Start", "启动", ConnectAction::connect},
        {XStatus::connecting, true, "Connecting", "连接中", ConnectAction::none},
        {XStatus::connected, false, "Disconnect", "断开", ConnectAction::disconnect},
        {XStatus::disconnecting, true, "Disconnecting", "正在断开连接", ConnectAction::none},
        {XStatus::reconnecting, true, "Reconnecting", "重连中", ConnectAction::none},
        {XStatus::unknown, false, "Unknown", "未知", ConnectAction::none},
        {XStatus::preparing, true, "Preparing", "准备中", ConnectAction::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        const ConnectButtonModel model = connectButtonModel(c.status);
        EXPECT_EQ(model.busy, c.busy);
        EXPECT_EQ(model.labelEn, QString::fromUtf8(c.en));
        EXPECT_EQ(model.labelZh, QString::fromUtf8(c.zh));
        EXPECT_EQ(model.action, c.action);
    }
}

} // namespace
} // namespace shell
