/*
 * Checks the text a user sees when the start fails, by turning a failed step, its raw reason and
 * optional advice into a box and comparing whole strings. One table-driven test covers the message
 * in English and Chinese, and a separate test covers the heading.
 */
#include "StartFailure.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct BoxCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    settings::Language language;
    StartFailure failure;
    // The complete expected text, line break and details line included, so a changed word or
    // punctuation mark in either language fails the case.
    QString message;
};

class StartFailureBoxes : public ::testing::TestWithParam<BoxCase> {};

// What failed leads in the user's words, the table's advice follows where the reason is of a
// known class, and the step with its bare reason is only the details line.
TEST_P(StartFailureBoxes, SayWhatFailedAndKeepTheStepAndReasonAsDetails) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(startFailureBox(settings::AppLocalizations(c.language), c.failure).message, c.message);
}

// Advice that a failure brings along itself, Chinese text first and English second. Both texts are
// set because the box picks one by language.
const StartAdvice kDamaged{QStringLiteral("配置文件的数据库已损坏：/p/x.sqlite。"),
                           QStringLiteral("The profile's database is damaged: /p/x.sqlite.")};

// Each case takes a different path to the message. A known reason gives the step's lead and then
// matching advice. The wrapped one loses its "Exception: " prefix in the details line, and its
// advice is still found. The unknown "zq7" falls back to the advice to restart and report. With
// kDamaged set, that text replaces both the lead and the table's advice, so "could not be opened"
// does not appear, while the details line stays.
INSTANTIATE_TEST_SUITE_P(
    All, StartFailureBoxes,
    ::testing::Values(
        BoxCase{"known_reason_english", settings::Language::en,
                {StartStep::database, QStringLiteral("unable to open database file"), std::nullopt},
                QStringLiteral("The profile's database could not be opened: The database file could not be opened. "
                               "Check that it exists in the profile's folder and can be read and written.\n"
                               "Details: initDatabase: unable to open database file")},
        BoxCase{"known_reason_chinese", settings::Language::zh,
                {StartStep::database, QStringLiteral("unable to open database file"), std::nullopt},
                QStringLiteral("无法打开配置文件的数据库：无法打开数据库文件。请检查配置文件夹中的该文件是否存在，并且可以读写。\n"
                               "详情：initDatabase: unable to open database file")},
        BoxCase{"wrapped_reason", settings::Language::en,
                {StartStep::supportFolder, QStringLiteral("Exception: Cannot create folder /s: File exists"),
                 std::nullopt},
                QStringLiteral("Ombrix's data folder could not be prepared: A folder could not be made. Check that "
                               "the folder above it exists and can be written to, and that no file there has its "
                               "name.\nDetails: appSupportDirectory: Cannot create folder /s: File exists")},
        BoxCase{"unknown_reason", settings::Language::zh,
                {StartStep::other, QStringLiteral("zq7"), std::nullopt},
                QStringLiteral("启动时出错：请重新启动 Ombrix；如果仍然失败，请报告下面的详情。\n详情：startUp: zq7")},
        BoxCase{"own_advice_english", settings::Language::en,
                {StartStep::database, QStringLiteral("database disk image is malformed"), kDamaged},
                QStringLiteral("The profile's database is damaged: /p/x.sqlite.\n"
                               "Details: initDatabase: database disk image is malformed")},
        BoxCase{"own_advice_chinese", settings::Language::zh,
                {StartStep::database, QStringLiteral("database disk image is malformed"), kDamaged},
                QStringLiteral("配置文件的数据库已损坏：/p/x.sqlite。\n详情：initDatabase: database disk image is malformed")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartFailureBox, TheHeadingFollowsTheLanguage) {
    // One failure serves both languages, so only the localizations passed in can account for the
    // different headings.
    const StartFailure failure{StartStep::window, QStringLiteral("x"), std::nullopt};
    EXPECT_EQ(startFailureBox(settings::AppLocalizations(settings::Language::en), failure).heading,
              QStringLiteral("Ombrix could not start."));
    EXPECT_EQ(startFailureBox(settings::AppLocalizations(settings::Language::zh), failure).heading,
              QStringLiteral("Ombrix 无法启动。"));
}

} // namespace
} // namespace shell
