#include "AppRoot.h"
#include "FakeHolders.h"
#include "HomeDashboard.h"
#include "Page.h"
#include "HomeShell.h"
#include "LanguageController.h"
#include "NavigationEntries.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace shell {
namespace {

class AppRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
        language = std::make_unique<settings::LanguageController>(*settings, QStringList{"en-US"});
        root = std::make_unique<AppRoot>(*settings, *language,
                                         HomeServices{holder, nodeSelection, customModes, true, {}});
        root->resize(1000, 700);
        root->show();
        engine::testing::drainEvents();
    }
    void resizeTo(int width) {
        root->resize(width, 700);
        engine::testing::drainEvents();
    }
    QString pageTitle() {
        auto* page = root->navigator().currentPage();
        return page ? page->findChild<QLabel*>("branchTitle")->text() : QString();
    }

    QTemporaryDir dir;
    testing::FakeConnectionHolder holder;
    testing::RecordingNodeSelection nodeSelection;
    testing::FixedCustomRouteModes customModes;
    std::unique_ptr<settings::SettingsStore> settings;
    std::unique_ptr<settings::LanguageController> language;
    std::unique_ptr<AppRoot> root;
};

TEST_F(AppRootTest, StartsOnTheNodesPage) {
    EXPECT_EQ(root->navigator().location(), "/node");
    EXPECT_EQ(pageTitle(), "Node");
}

TEST_F(AppRootTest, WidthPicksTheLayoutAndTheTableAndKeepsTheBranch) {
    struct Case {
        int width;
        HomeLayout layout;
        RouteTableKind table;
    };
    ASSERT_TRUE(root->navigator().go("/server"));
    const Case cases[] = {{1600, HomeLayout::wide, RouteTableKind::wide},
                          {1599, HomeLayout::middle, RouteTableKind::wide},
                          {600, HomeLayout::middle, RouteTableKind::wide},
                          {599, HomeLayout::narrow, RouteTableKind::narrow},
                          {1700, HomeLayout::wide, RouteTableKind::wide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        resizeTo(c.width);
        EXPECT_EQ(root->homeShell().currentLayout(), c.layout);
        EXPECT_EQ(root->navigator().table().kind(), c.table);
        EXPECT_EQ(root->windowWidth().width(), c.width);
        EXPECT_EQ(root->navigator().currentBranch(), 3);
        EXPECT_EQ(pageTitle(), "Server");
        NavigationEntries* entries = root->homeShell().currentEntries();
        ASSERT_NE(entries, nullptr);
        EXPECT_TRUE(entries->isVisible());
        EXPECT_TRUE(entries->entry(3)->isChecked());
    }
    EXPECT_FALSE(root->windowWidth().isNarrowLayout());
    resizeTo(500);
    EXPECT_TRUE(root->windowWidth().isNarrowLayout());
}

TEST_F(AppRootTest, NavigationEntriesGoToTheirBranchAndSettingsLandsOnAccountWhenWide) {
    resizeTo(1000);
    NavigationEntries* entries = root->homeShell().currentEntries();
    QTest::mouseClick(entries->entry(4), Qt::LeftButton);
    EXPECT_EQ(root->navigator().location(), "/setting/account");
    EXPECT_TRUE(entries->entry(4)->isChecked());
    EXPECT_FALSE(entries->entry(0)->isChecked());
    resizeTo(500);
    EXPECT_EQ(root->navigator().currentBranch(), 4);
    QTest::mouseClick(root->homeShell().currentEntries()->entry(1), Qt::LeftButton);
    EXPECT_EQ(root->navigator().location(), "/log");
}

TEST_F(AppRootTest, DashboardIsOpenWhenWideAndADrawerOtherwise) {
    resizeTo(1700);
    EXPECT_TRUE(root->homeShell().dashboard()->isVisible());
    resizeTo(1000);
    EXPECT_FALSE(root->homeShell().dashboard()->isVisible());
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto* panel = root->findChild<QToolButton*>("panelButton");
    ASSERT_NE(panel, nullptr);
    panel->setFocus();
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_TRUE(root->homeShell().isDashboardDrawerOpen());
    QWidget* dashboard = root->homeShell().dashboard();
    EXPECT_TRUE(dashboard->isVisible());
    // The keyboard goes to its first stop, and Tab goes round its stops, never under it.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(dashboard->isAncestorOf(QApplication::focusWidget()));
    QWidget* first = QApplication::focusWidget();
    bool cameRound = false;
    for (int step = 0; step < 60 && !cameRound; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(dashboard->isAncestorOf(QApplication::focusWidget())) << "Tab left the drawer at step " << step;
        cameRound = QApplication::focusWidget() == first;
    }
    EXPECT_TRUE(cameRound);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(dashboard->isAncestorOf(QApplication::focusWidget()));
    // Escape closes it, wherever in it the keyboard is, and gives the keyboard back.
    auto* chip = dashboard->findChild<QPushButton*>();
    ASSERT_NE(chip, nullptr);
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Escape);
    EXPECT_FALSE(root->homeShell().isDashboardDrawerOpen());
    EXPECT_EQ(QApplication::focusWidget(), panel);
    QTest::mouseClick(panel, Qt::LeftButton);
    ASSERT_TRUE(root->homeShell().isDashboardDrawerOpen());
    resizeTo(1700);
    EXPECT_FALSE(root->homeShell().isDashboardDrawerOpen());
    EXPECT_TRUE(root->homeShell().dashboard()->isVisible());
}

TEST_F(AppRootTest, LanguageChangeRelabelsEverythingAtOnce) {
    resizeTo(1000);  // the middle rail, whose entries are built once
    ASSERT_TRUE(root->navigator().go("/route"));
    NavigationEntries* entries = root->homeShell().currentEntries();
    EXPECT_EQ(entries->entry(0)->text(), "Node");
    language->chooseLanguage(settings::Language::zh);
    engine::testing::drainEvents();
    EXPECT_EQ(entries->entry(0)->text(), "节点");
    EXPECT_EQ(entries->entry(4)->text(), "设置");
    EXPECT_EQ(pageTitle(), "路由");
    root->navigator().go("/node");
    EXPECT_EQ(pageTitle(), "节点");
    bool routingTitle = false;
    for (auto* label : root->findChildren<QLabel*>("cardTitle")) routingTitle |= label->text() == "路由";
    EXPECT_TRUE(routingTitle);
    resizeTo(500);
    EXPECT_EQ(root->homeShell().currentEntries()->entry(2)->text(), "路由");
}

TEST_F(AppRootTest, BranchesKeepTheirStacks) {
    Navigator& navigator = root->navigator();
    ASSERT_TRUE(navigator.go("/route"));
    ASSERT_TRUE(navigator.push("/route/detail"));
    ASSERT_TRUE(navigator.go("/node"));
    EXPECT_EQ(navigator.depth(2), 2);
    ASSERT_TRUE(navigator.go("/route/detail"));
    EXPECT_EQ(navigator.depth(2), 2);
    ASSERT_TRUE(navigator.go("/route"));
    EXPECT_EQ(navigator.depth(2), 1);
    EXPECT_FALSE(navigator.push("/node/x"));  // another branch
}

} // namespace
} // namespace shell
