#include "SettingsFixture.h"

#include "PrivacySettingPage.h"
#include "ToggleSwitch.h"

#include <QPushButton>
#include <QTest>

namespace shell {
namespace {

class PrivacySettingTest : public testing::SettingsFixture {
protected:
    // The base class creates the settings store that showRoot() needs, so it has to run first.
    void SetUp() override {
        SettingsFixture::SetUp();
        showRoot(1000, "/setting/privacy");
        page = shown<PrivacySettingPage>();
        ASSERT_NE(page, nullptr);
    }
    void toggle() {
        QTest::mouseClick(&page->shareLogToggle(), Qt::LeftButton);
        engine::testing::drainEvents();
    }
    // Owned by the current root. A test that calls showRoot() again must fetch the page again
    // before it uses toggle().
    PrivacySettingPage* page = nullptr;
};

TEST_F(PrivacySettingTest, TheSwitchStoresTheChoiceThenStopsOrStartsLogSharing) {
    EXPECT_TRUE(page->shareLogToggle().isOn());
    toggle();
    EXPECT_FALSE(page->shareLogToggle().isOn());
    EXPECT_FALSE(settings->shareLog());
    toggle();
    EXPECT_TRUE(page->shareLogToggle().isOn());
    EXPECT_TRUE(settings->shareLog());
    // The switch starts on, so the first click gives "disable" and the second gives "init".
    EXPECT_EQ(logSharing.calls, (QStringList{"disable", "init"}));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(snackBarText().isEmpty());
}

TEST_F(PrivacySettingTest, AFailureIsReportedAndShownAndTheChoiceStaysStored) {
    const struct {
        settings::Language language;
        const char* shown;
    } cases[] = {{settings::Language::en, "Could not turn on diagnostic logs: That place is read-only. Check the folder's "
                                          "permissions or choose another place.\nDetails: log folder is read-only"},
                 {settings::Language::zh, "无法开启诊断日志：该位置是只读的。请检查该文件夹的权限，或选择其他位置。\n"
                                          "详情：log folder is read-only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        // Starting from off makes the click a switch to on, which is the call that fails here. The
        // previous case left the choice stored as on.
        settings->setShareLog(false);
        settings->setLanguage(c.language);
        showRoot(1000, "/setting/privacy");
        page = shown<PrivacySettingPage>();
        ASSERT_NE(page, nullptr);
        // The reports and the snack bar outlive the root, so the first case would otherwise be
        // counted in the second.
        reported.clear();
        snackBars.hideCurrent();
        logSharing.failWith = QStringLiteral("log folder is read-only");

        toggle();
        EXPECT_EQ(snackBarText(), QString::fromUtf8(c.shown));
        ASSERT_EQ(reported.size(), 1u);
        // The report is the same in both languages: only the text on the snack bar is translated.
        EXPECT_EQ(reported.front(), std::make_pair(QStringLiteral("initLogging error"), QStringLiteral("log folder is read-only")));
        // Shown and stored as chosen, so the next start tries again.
        EXPECT_TRUE(page->shareLogToggle().isOn());
        EXPECT_TRUE(settings->shareLog());
    }
}

TEST_F(PrivacySettingTest, OfOverlappingTogglesOnlyTheNewestFailureIsShown) {
    logSharing.failWith = QStringLiteral("first");
    logSharing.hold();
    toggle();  // off: waits, then fails
    logSharing.failWith = QStringLiteral("second");
    toggle();  // on: fails at once
    EXPECT_TRUE(snackBarText().startsWith("Could not turn on diagnostic logs: ")) << snackBarText().toStdString();
    EXPECT_TRUE(snackBarText().endsWith("\nDetails: second")) << snackBarText().toStdString();
    snackBars.hideCurrent();
    // Now the older toggle fails, after the newer one. Its message must neither show nor wait in
    // the queue.
    logSharing.release();
    engine::testing::drainEvents();
    EXPECT_TRUE(snackBarText().isEmpty());
    EXPECT_EQ(snackBars.waitingCount(), 0u);
    // Both failures are on record.
    ASSERT_EQ(reported.size(), 2u);
    // Reports are in order of failure, not of clicks: the toggle to off was made first but comes
    // second.
    EXPECT_EQ(reported.at(1).first, "disableLogging error");
    EXPECT_EQ(reported.at(1).second, "first");
    EXPECT_TRUE(settings->shareLog());
}

TEST_F(PrivacySettingTest, ThePolicyButtonOpensThePrivacyPageOfTheWebSite) {
    auto* policy = shown<QPushButton>("privacyPolicyButton");
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->height(), 40);
    QTest::mouseClick(policy, Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().path(), "/privacy");
    EXPECT_EQ(urls.opened.front().host(), "ombrix.app");
}

} // namespace
} // namespace shell
