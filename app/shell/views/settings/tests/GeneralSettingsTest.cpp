/*
 * Checks the language and theme settings from the click to the stored value and back to what the
 * window shows. The language tests open the picker from its tile, in the pane at width 1000 and
 * over the window at 500, and then compare tile, picker, store and texts. The theme test picks
 * entries in the menu and reads the result from the store, the root and its palette.
 */
#include "SettingsFixture.h"

#include "GeneralSettingsPage.h"
#include "HomeShell.h"
#include "LanguagePicker.h"
#include "SettingTile.h"
#include "SettingsDetailPage.h"
#include "SettingsPaneStack.h"
#include "ThemeSettingPage.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

namespace shell {
namespace {

class GeneralSettingsTest : public testing::SettingsFixture {
protected:
    // Looked up on each call, because showRoot() replaces the whole widget tree and an earlier
    // pointer would dangle.
    GeneralSettingsPage* general() {
        auto* page = shown<GeneralSettingsPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Returns null when no visible picker came up, so callers can assert on it.
    LanguagePicker* openPicker() {
        QTest::mouseClick(&general()->languageTile(), Qt::LeftButton);
        engine::testing::drainEvents();
        return shown<LanguagePicker>();
    }
};

// With nothing stored the views show the language resolved from the system, and so do the tile
// and the picker.
TEST_F(GeneralSettingsTest, WithNoStoredLanguageTheTileAndPickerShowTheResolvedOne) {
    // Neither zh-TW nor en-US is stored. The first entry decides and resolves to zh, so the texts
    // are Chinese although English is also listed.
    showRoot(1000, "/setting/general", {QStringLiteral("zh-TW"), QStringLiteral("en-US")});
    ASSERT_FALSE(settings->language());
    EXPECT_EQ(general()->languageTile().title(), "语言");
    EXPECT_EQ(general()->languageTile().subtitle(), "简体中文(中国)");
    LanguagePicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->entry(settings::Language::zh)->isChecked());
    EXPECT_FALSE(picker->entry(settings::Language::en)->isChecked());
}

TEST_F(GeneralSettingsTest, ThePickerOpensInThePaneWhenWideAndOverTheWindowWhenNarrow) {
    showRoot(1000, "/setting/general");
    LanguagePicker* inPane = openPicker();
    ASSERT_NE(inPane, nullptr);
    auto* detail = qobject_cast<SettingsDetailPage*>(root->navigator().currentPage());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->pane()->currentPage(), inPane);
    // Two pages: the general page and the picker on top of it.
    EXPECT_EQ(detail->pane()->depth(), 2);
    EXPECT_EQ(root->windowContent(), &root->homeShell());
    // Its back action closes it inside the pane.
    QTest::mouseClick(inPane->findChild<QWidget*>("backButton"), Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_EQ(detail->pane()->depth(), 1);
    EXPECT_EQ(root->navigator().location(), "/setting/general");

    // This destroys the first root, so inPane and detail must not be used from here on.
    showRoot(500, "/setting/general");
    LanguagePicker* covering = openPicker();
    ASSERT_NE(covering, nullptr);
    EXPECT_EQ(root->windowContent(), covering);
    // The picker covers the window without a location of its own, so the address stays that of the
    // general page.
    EXPECT_EQ(root->navigator().location(), "/setting/general");
    QTest::mouseClick(covering->findChild<QWidget*>("backButton"), Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_EQ(root->navigator().currentPage(), general());
}

TEST_F(GeneralSettingsTest, ChoosingALanguageStoresItAndTheTileFollows) {
    showRoot(500, "/setting/general");
    LanguagePicker* picker = openPicker();
    QTest::mouseClick(picker->entry(settings::Language::zh), Qt::LeftButton);
    engine::testing::drainEvents();
    // The stored language is optional, and an empty one would not compare equal to zh.
    EXPECT_EQ(settings->language(), settings::Language::zh);
    EXPECT_EQ(root->texts().language(), settings::Language::zh);
    QTest::mouseClick(picker->findChild<QWidget*>("backButton"), Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_EQ(general()->languageTile().subtitle(), "简体中文(中国)");
    EXPECT_EQ(general()->languageTile().title(), "语言");
}

TEST_F(GeneralSettingsTest, AThemeChoiceIsStoredAndAppliedAtOnce) {
    showRoot(1000, "/setting/general");
    auto* theme = shown<ThemeSettingPage>();
    ASSERT_NE(theme, nullptr);
    QComboBox& menu = theme->menu();
    EXPECT_EQ(menu.currentText(), "Light");
    // The fixture starts in the light theme, so Dark comes first and both steps are real changes.
    const struct {
        const char* text;
        settings::ThemeMode mode;
        bool dark;
    } choices[] = {{"Dark", settings::ThemeMode::dark, true}, {"Light", settings::ThemeMode::light, false}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.text);
        const int index = menu.findText(QString::fromLatin1(choice.text));
        ASSERT_GE(index, 0);
        menu.setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test
        // sends it.
        emit menu.activated(index);
        EXPECT_EQ(settings->themeMode(), choice.mode);
        EXPECT_EQ(root->themeMode(), choice.mode);
        EXPECT_EQ(root->isDarkTheme(), choice.dark);
        // Lightness runs from 0 to 255. The limits 80 and 200 tell dark from light without fixing
        // exact colours.
        const int lightness = root->palette().color(QPalette::Window).lightness();
        if (choice.dark) EXPECT_LT(lightness, 80);
        else EXPECT_GT(lightness, 200);
    }
}

} // namespace
} // namespace shell
