#include "RootFixture.h"

#include "DesktopWindow.h"
#include "HomeShell.h"

namespace shell {
namespace {

class HomeShellLayoutTest : public testing::RootFixture {
protected:
    void SetUp() override { prepare(); }
};

TEST_F(HomeShellLayoutTest, ARootSizedBeforeItIsShownLaysOutItsFrames) {
    struct Frame {
        int width;
        const char* name;
        bool fullWidth;  // else full height
    };
    const Frame frames[] = {{1700, "navigationRail", false}, {1000, "titleBar", true},
                            {1000, "navigationBar", false},  {500, "titleBar", true},
                            {500, "bottomBar", true}};
    for (const Frame& frame : frames) {
        SCOPED_TRACE(::testing::Message() << frame.name << " at " << frame.width);
        showRoot(frame.width);
        auto* widget = root->findChild<QWidget*>(QLatin1String(frame.name));
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        const QRect placed(widget->mapTo(root.get(), QPoint(0, 0)), widget->size());
        if (frame.fullWidth) EXPECT_EQ(placed.width(), frame.width);
        else EXPECT_GT(placed.height(), 600);
        EXPECT_TRUE(root->rect().contains(placed));
    }
}

TEST_F(HomeShellLayoutTest, ANarrowRootSizedBeforeItIsShownKeepsTheConnectButtonAboveTheBottomBar) {
    showRoot(500);
    auto* button = root->findChild<QWidget*>(QStringLiteral("floatingConnectButton"));
    auto* bar = root->findChild<QWidget*>(QStringLiteral("bottomBar"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QRect buttonPlace(button->mapTo(root.get(), QPoint(0, 0)), button->size());
    const QRect barPlace(bar->mapTo(root.get(), QPoint(0, 0)), bar->size());
    EXPECT_LT(buttonPlace.bottom(), barPlace.top());
}

TEST_F(HomeShellLayoutTest, InsideTheWindowTheLayoutFollowsTheWindowsWidth) {
    makeRoot();
    HomeShell& shell = root->homeShell();
    DesktopWindow window(*settings, true);
    window.setRoot(std::move(root));
    window.resize(1600, 700);
    window.show();
    engine::testing::drainEvents();
    ASSERT_LT(shell.width(), 1600);  // inside the resize border
    EXPECT_EQ(shell.currentLayout(), HomeLayout::wide);
    window.resize(1599, 700);
    engine::testing::drainEvents();
    EXPECT_EQ(shell.currentLayout(), HomeLayout::middle);
}

// The route table and the width model go by the window's width too, so a wide window just
// above the breakpoint keeps the wide table ("/setting" opens the account page).
TEST_F(HomeShellLayoutTest, InsideTheWindowTheRouteTableFollowsTheWindowsWidth) {
    makeRoot();
    AppRoot& inner = *root;
    DesktopWindow window(*settings, true);
    window.setRoot(std::move(root));
    window.show();
    struct Case {
        int width;
        RouteTableKind table;
        const char* setting;
    };
    for (const Case& c : {Case{599, RouteTableKind::narrow, "/setting"}, Case{600, RouteTableKind::wide, "/setting/account"},
                          Case{609, RouteTableKind::wide, "/setting/account"}}) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, 700);
        engine::testing::drainEvents();
        ASSERT_LT(inner.width(), c.width);  // inside the resize border
        EXPECT_EQ(inner.navigator().table().kind(), c.table);
        EXPECT_EQ(inner.windowWidth().width(), c.width);
        inner.navigator().go(QStringLiteral("/setting"));
        EXPECT_EQ(inner.navigator().location(), QString::fromLatin1(c.setting));
    }
}

} // namespace
} // namespace shell
