#include "SettingsFixture.h"

#include "AccountPage.h"
#include "GeneralSettingsPage.h"
#include "HomeShell.h"
#include "LanguagePicker.h"
#include "NavigationEntries.h"
#include "PrivacySettingPage.h"
#include "SettingItem.h"
#include "SettingTile.h"
#include "SettingsDetailPage.h"
#include "SettingsEntryList.h"
#include "SettingsItemList.h"
#include "SettingsPaneStack.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace shell {
namespace {

TEST(SettingItem, ByNameMatchesRouteNamesOnly) {
    const struct {
        const char* name;
        std::optional<SettingItem> item;
    } cases[] = {
        {"account", SettingItem::account},
        {"advanced", SettingItem::advanced},
        {"general", SettingItem::general},
        {"privacy", SettingItem::privacyPolicy},
        {"contactUs", SettingItem::contactUs},
        {"openSourceSoftwareNotice", SettingItem::openSourceSoftwareNotice},
        {"debugLog", SettingItem::debugLog},
        {"privacyPolicy", std::nullopt},  // the value's name is not its route name
        {"Privacy", std::nullopt},
        {"", std::nullopt},
        {"general/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingItemByName(QString::fromLatin1(c.name)), c.item);
    }
    EXPECT_EQ(settingLocationOf(SettingItem::privacyPolicy), "/setting/privacy");
    EXPECT_EQ(toString(SettingItem::privacyPolicy), "SettingItem.privacyPolicy");
}

class SettingsNavigationTest : public testing::SettingsFixture {
protected:
    Navigator& navigator() { return root->navigator(); }
    SettingsDetailPage* detail() { return qobject_cast<SettingsDetailPage*>(navigator().currentPage()); }
    QToolButton* backOf(QWidget* page) { return page ? page->findChild<QToolButton*>("backButton") : nullptr; }
    QString titleOf(QWidget* page) {
        auto* title = page ? page->findChild<QLabel*>("branchTitle") : nullptr;
        return title ? title->text() : QString();
    }
    void tap(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        engine::testing::drainEvents();
    }
    std::vector<bool> selection(const SettingsEntryList& entries) {
        std::vector<bool> marks;
        for (const SettingItem item : kSettingItems) marks.push_back(entries.tile(item)->isSelected());
        return marks;
    }
};

TEST_F(SettingsNavigationTest, WideSettingsLandOnTheAccountEntrySelected) {
    showRoot(1000, "/setting");
    EXPECT_EQ(navigator().location(), "/setting/account");
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->selectedItem(), SettingItem::account);
    EXPECT_EQ(selection(detail()->entries()), (std::vector<bool>{true, false, false, false, false, false, false}));
    // The entry's page, in the pane, without a title bar of its own.
    auto* account = qobject_cast<AccountPage*>(detail()->shownPage());
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->isVisible());
    EXPECT_EQ(titleOf(account), "Account");
    EXPECT_EQ(backOf(account), nullptr);
}

TEST_F(SettingsNavigationTest, AnUnknownEntryNameInTheWideLayoutLandsOnAccount) {
    for (const char* location : {"/setting/nothing", "/setting/privacyPolicy", "/setting/"}) {
        SCOPED_TRACE(location);
        showRoot(1000, location);
        EXPECT_EQ(navigator().location(), "/setting/account");
        ASSERT_NE(detail(), nullptr);
        EXPECT_EQ(detail()->selectedItem(), SettingItem::account);
    }
}

TEST_F(SettingsNavigationTest, ThePrivacyEntryIsAtItsRouteInBothLayouts) {
    showRoot(1000, "/setting/privacy");
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->selectedItem(), SettingItem::privacyPolicy);
    EXPECT_TRUE(detail()->entries().tile(SettingItem::privacyPolicy)->isSelected());
    auto* inPane = qobject_cast<PrivacySettingPage*>(detail()->shownPage());
    ASSERT_NE(inPane, nullptr);
    EXPECT_FALSE(inPane->showsAppBar());
    EXPECT_EQ(root->windowContent(), &root->homeShell());

    showRoot(500, "/setting/privacy");
    EXPECT_EQ(navigator().location(), "/setting/privacy");
    auto* covering = qobject_cast<PrivacySettingPage*>(navigator().currentPage());
    ASSERT_NE(covering, nullptr);
    EXPECT_EQ(root->windowContent(), covering);
    EXPECT_EQ(titleOf(covering), "Privacy Policy");
    tap(backOf(covering));
    EXPECT_EQ(navigator().location(), "/setting");
    EXPECT_NE(qobject_cast<SettingsItemList*>(navigator().currentPage()), nullptr);
}

// Each tile of the narrow list opens its entry over the window, titled as the tile.
TEST_F(SettingsNavigationTest, NarrowTilesOpenTheirEntryOverTheWindow) {
    for (const SettingItem item : kSettingItems) {
        SCOPED_TRACE(routeNameOf(item).toStdString());
        showRoot(500, "/setting");
        auto* list = qobject_cast<SettingsItemList*>(navigator().currentPage());
        ASSERT_NE(list, nullptr);
        SettingTile* tile = list->entries().tile(item);
        EXPECT_FALSE(tile->isSelected());
        tap(tile);
        EXPECT_EQ(navigator().location(), settingLocationOf(item));
        ui::Page* page = navigator().currentPage();
        EXPECT_EQ(root->windowContent(), page);
        EXPECT_EQ(titleOf(page), tile->title());
        ASSERT_NE(backOf(page), nullptr);
        EXPECT_TRUE(backOf(page)->isVisible());
    }
}

TEST_F(SettingsNavigationTest, AWideTapMarksTheTileAndShowsItsEntry) {
    showRoot(1000, "/setting");
    tap(detail()->entries().tile(SettingItem::contactUs));
    EXPECT_EQ(navigator().location(), "/setting/contactUs");
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->selectedItem(), SettingItem::contactUs);
    EXPECT_EQ(selection(detail()->entries()), (std::vector<bool>{false, false, false, false, true, false, false}));
    EXPECT_EQ(detail()->shownPage()->objectName(), "contactUs");
    EXPECT_EQ(navigator().depth(4), 1);
}

TEST_F(SettingsNavigationTest, ALanguageChangeRetitlesTheEntriesThePaneAndTheNavigationAtOnce) {
    showRoot(1000, "/setting/general");
    tap(&qobject_cast<GeneralSettingsPage*>(detail()->shownPage())->languageTile());
    auto* picker = qobject_cast<LanguagePicker*>(detail()->pane()->currentPage());
    ASSERT_NE(picker, nullptr);
    tap(picker->entry(settings::Language::zh));

    EXPECT_EQ(settings->language(), settings::Language::zh);
    const SettingsEntryList& entries = detail()->entries();
    for (const SettingItem item : kSettingItems) {
        SCOPED_TRACE(routeNameOf(item).toStdString());
        EXPECT_EQ(entries.tile(item)->title(), settingItemTitle(item, settings::AppLocalizations(settings::Language::zh)));
    }
    EXPECT_EQ(entries.tile(SettingItem::advanced)->subtitle(), "VPN相关设置");
    // The picker stays open in the pane, in the new language.
    EXPECT_EQ(detail()->pane()->currentPage(), picker);
    EXPECT_EQ(titleOf(picker), "语言");
    EXPECT_TRUE(picker->entry(settings::Language::zh)->isChecked());
    NavigationEntries* navigation = root->homeShell().currentEntries();
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->entry(4)->text(), "设置");
    auto* about = shown<QToolButton>("aboutWebsite");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "网站");
}

TEST_F(SettingsNavigationTest, ClosingThePanesFirstPageGoesBackToTheSettings) {
    showRoot(1000, "/setting/advanced");
    SettingsPaneStack* pane = detail()->pane();
    ASSERT_NE(pane, nullptr);
    pane->pop();
    engine::testing::drainEvents();
    EXPECT_EQ(navigator().location(), "/setting/account");
    EXPECT_EQ(detail()->selectedItem(), SettingItem::account);
}

// A page without a location goes above the current one and comes off with its back action or
// when the location under it is shown again.
TEST_F(SettingsNavigationTest, APageWithoutLocationGoesOnTheCurrentStack) {
    for (const int width : {1000, 500}) {
        SCOPED_TRACE(width);
        showRoot(width, "/setting/privacy");
        ui::Page* under = navigator().currentPage();
        const int covering = navigator().coveringDepth();
        ASSERT_TRUE(navigator().openPage(std::make_unique<AccountPage>(true, AccountPageServices{}, urls, nullptr, root->texts())));
        engine::testing::drainEvents();
        ui::Page* top = navigator().currentPage();
        EXPECT_NE(top, under);
        EXPECT_TRUE(top->isVisible());
        EXPECT_EQ(navigator().location(), "/setting/privacy");
        tap(backOf(top));
        EXPECT_EQ(navigator().currentPage(), under);
        EXPECT_EQ(navigator().coveringDepth(), covering);

        ASSERT_TRUE(navigator().openPage(std::make_unique<AccountPage>(true, AccountPageServices{}, urls, nullptr, root->texts())));
        ASSERT_TRUE(navigator().go("/setting/privacy"));
        engine::testing::drainEvents();
        EXPECT_EQ(navigator().currentPage(), under);
    }
}

} // namespace
} // namespace shell
