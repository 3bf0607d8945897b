/*
 * Checks how the interface language is chosen and how texts and numbers are worded in it. Language
 * resolution and lookup are tested as plain functions over tables of tags, then compact numbers,
 * then the count messages that build on those numbers. The last test joins the parts: a
 * LanguageController over a real SettingsStore must store a choice, switch its texts and tell its
 * listeners.
 */
#include "AppLocalizations.h"
#include "CompactNumber.h"
#include "LanguageController.h"
#include "SettingsStore.h"

#include "AppError.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace settings;

namespace {

TEST(LanguageResolution, FollowsTheChoiceElseTheSystemElseEnglish) {
    struct Case {
        const char* name;
        // With nullopt the system list decides; a value wins over it, even when the system asks
        // for another supported language.
        std::optional<Language> chosen;
        // Tried in order, skipping unsupported tags: {"fr-FR", "zh_CN"} gives Chinese, not the
        // English fallback. Hyphen, underscore, upper case and a ".UTF-8" suffix must all be
        // understood.
        QStringList system;
        Language expected;
    };
    const std::vector<Case> cases{
        {"traditional_chinese", std::nullopt, {"zh-TW", "zh-Hant-TW"}, Language::zh},
        {"french", std::nullopt, {"fr-FR", "fr"}, Language::en},
        {"french_then_chinese", std::nullopt, {"fr-FR", "zh_CN"}, Language::zh},
        {"nothing_known", std::nullopt, {}, Language::en},
        {"posix_tag", std::nullopt, {"zh_CN.UTF-8"}, Language::zh},
        {"upper_case_tag", std::nullopt, {"ZH-CN"}, Language::zh},
        {"choice_wins", Language::en, {"zh-CN"}, Language::en},
        {"chosen_chinese", Language::zh, {"en-US"}, Language::zh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveLanguage(c.chosen, c.system), c.expected);
    }
}

// Lookup is strict where resolveLanguage is lenient: script and region are ignored, so "zh-Hant"
// gives "zh", but "fr" throws instead of falling back to English.
TEST(LanguageResolution, LookupRefusesOtherLanguages) {
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("zh-Hant")).localeName(), QStringLiteral("zh"));
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("en_GB")).localeName(), QStringLiteral("en"));
    EXPECT_FALSE(isSupportedLocale(QStringLiteral("de")));
    try {
        lookupAppLocalizations(QStringLiteral("fr"));
        FAIL() << "no error";
    } catch (const engine::AppError& e) {
        // Only the start of the message is pinned, so the text after it may change.
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"fr\"")));
    }
}

TEST(CompactNumber, ShortFormsPerLanguage) {
    struct Case {
        qint64 count;
        const char* locale;
        const char* expected;
    };
    // Shortened values keep two significant digits at most, and rounding can carry into the next
    // unit: 999,960 would be 1000K and so becomes 1M. Chinese units start at ten thousand and at a
    // hundred million, so 1500 stays plain, while 99,999,999 rounds up from just under 10000万 to
    // 1亿.
    for (const Case& c : std::vector<Case>{{0, "en", "0"},
                                           {999, "en", "999"},
                                           {1000, "en", "1K"},
                                           {1500, "en", "1.5K"},
                                           {12345, "en", "12K"},
                                           {999'960, "en", "1M"},
                                           {2'500'000'000, "en", "2.5B"},
                                           {-1500, "en", "-1.5K"},
                                           {1500, "zh", "1500"},
                                           {15000, "zh", "1.5万"},
                                           {123'456'789, "zh", "1.2亿"},
                                           {99'999'999, "zh", "1亿"}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(compactNumber(c.count, QString::fromLatin1(c.locale)), QString::fromUtf8(c.expected));
    }
}

TEST(PluralMessages, EnglishChoosesByCountAndChineseHasNoPlural) {
    const AppLocalizations en(Language::en);
    const AppLocalizations zh(Language::zh);
    // Each count picks its own form, and zero takes the plural: "1 node" stands beside "0 nodes".
    EXPECT_EQ(en.nodesImportResult(1, 0), QStringLiteral("Successfully got 1 node, 0 nodes failed"));
    EXPECT_EQ(en.nodesImportResult(3, 1), QStringLiteral("Successfully got 3 nodes, 1 node failed"));
    // The plural follows the real count, while the number is printed in its compact form.
    EXPECT_EQ(en.nodesImportResult(1500, 2), QStringLiteral("Successfully got 1.5K nodes, 2 nodes failed"));
    EXPECT_EQ(zh.nodesImportResult(3, 1), QStringLiteral("成功获取3个节点，失败1个节点"));
    // With no node gained the message changes to a sentence about failure instead of reporting a
    // success of zero.
    EXPECT_EQ(en.nodesImportResult(0, 1), QStringLiteral("Failed to get nodes, 1 node could not be parsed"));
    EXPECT_EQ(en.nodesImportResult(0, 2), QStringLiteral("Failed to get nodes, 2 nodes could not be parsed"));
    EXPECT_EQ(zh.nodesImportResult(0, 2), QStringLiteral("获取节点失败，2个节点无法解析"));
    // Arguments run: subscriptions updated, subscriptions failed, nodes obtained, nodes failed to
    // parse.
    EXPECT_EQ(en.subscriptionsUpdateResult(1, 0, 1, 2),
              QStringLiteral("Successfully updated 1 subscription, 0 subscriptions failed. Got 1 node, "
                             "2 nodes failed to parse"));
    EXPECT_EQ(zh.subscriptionsUpdateResult(2, 1, 30, 4),
              QStringLiteral("成功更新2个订阅，失败1个订阅; 共获取30个节点，失败4个节点"));
    // An update that got nothing says it failed.
    EXPECT_EQ(en.subscriptionsUpdateResult(0, 1, 0, 0), QStringLiteral("Failed to update 1 subscription"));
    EXPECT_EQ(en.subscriptionsUpdateResult(0, 2, 0, 0), QStringLiteral("Failed to update 2 subscriptions"));
    EXPECT_EQ(zh.subscriptionsUpdateResult(0, 1, 0, 0), QStringLiteral("1个订阅更新失败"));
    // The Chinese wording comes first and the English second; swapping them would show each user
    // the other language.
    EXPECT_EQ(zh.text(QStringLiteral("连接"), QStringLiteral("Connect")), QStringLiteral("连接"));
    EXPECT_EQ(en.text(QStringLiteral("连接"), QStringLiteral("Connect")), QStringLiteral("Connect"));
}

TEST(LanguageController, AChoiceIsStoredAndPublishedAtOnce) {
    QTemporaryDir dir;
    SettingsStore settings(dir.path());
    // The list stands in for the system's languages, so the result does not depend on the machine
    // running the test.
    LanguageController languages(settings, {QStringLiteral("zh-CN")});
    EXPECT_EQ(languages.language(), Language::zh);

    std::vector<Language> seen;
    auto sub = languages.changes().subscribe([&](Language l) { seen.push_back(l); });
    languages.chooseLanguage(Language::en);
    EXPECT_EQ(languages.localizations().localeName(), QStringLiteral("en"));
    EXPECT_EQ(settings.language(), std::optional<Language>(Language::en));
    // Clearing the choice removes the stored value and falls back to the system list, here Chinese
    // again.
    languages.chooseLanguage(std::nullopt);
    EXPECT_FALSE(settings.language().has_value());
    engine::testing::drainEvents();
    // Three entries for two choices: the first is the current language, delivered on subscribing.
    // Events are drained beforehand so that queued deliveries are counted too.
    EXPECT_EQ(seen, (std::vector<Language>{Language::zh, Language::en, Language::zh}));
}

} // namespace
