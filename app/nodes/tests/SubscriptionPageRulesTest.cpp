/*
 * Checks the plain functions behind the subscription page, which take values and return values
 * without a database, a controller or an event loop. Interval steps are mapped both ways, from
 * minutes to a position in the list and back, and minutes and epoch seconds are turned into text.
 * Language and time zone are passed in as arguments, so the expected strings don't depend on the
 * machine. The last test covers the comparison that decides whether an edit event is raised at
 * all.
 */
#include "SubscriptionEdit.h"
#include "SubscriptionIntervals.h"
#include "SubscriptionTexts.h"

#include "AppLocalizations.h"

#include <gtest/gtest.h>

namespace nodes {
namespace {

using settings::AppLocalizations;
using settings::Language;

// Three short steps (10, 20, 30) are followed by the 24 whole hours from 60 to 1440, which makes
// 27. Indexes count from 0, so the eighth step, 300, has index 7.
TEST(IntervalSteps, AreTheTwentySevenStepsWithTheDefaultEighth) {
    const auto& steps = intervalSteps();
    const std::array<int, 27> expected{10,  20,  30,  60,  120, 180, 240, 300,  360,  420,  480,  540,  600, 660,
                                       720, 780, 840, 900, 960, 1020, 1080, 1140, 1200, 1260, 1320, 1380, 1440};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(intervalStepIndex(300), 7);
}

// A value edited into the preferences shows the nearest step; the ends take the ends.
TEST(IntervalSteps, AStoredIntervalShowsItsStepOrTheNearest) {
    // A tie goes to the lower step: 45 is 15 away from both 30 and 60 and gives index 2, while 46
    // is 14 from 60 and gives 3. In the same way 330 stays at 300 and 331 moves to 360. The
    // smallest int is included because a distance such as 10 minus that value doesn't fit in an
    // int.
    struct Case { int minutes; int step; };
    for (const Case c : {Case{10, 0}, Case{60, 3}, Case{1440, 26}, Case{45, 2}, Case{46, 3}, Case{15, 0},
                         Case{299, 7}, Case{330, 7}, Case{331, 8}, Case{0, 0}, Case{-5, 0}, Case{100000, 26},
                         Case{std::numeric_limits<int>::min(), 0}, Case{std::numeric_limits<int>::max(), 26}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(intervalStepIndex(c.minutes), c.step);
    }
    EXPECT_EQ(intervalStepMinutes(7), 300);
    // An index outside the list is clamped: -1 gives the first step, and 27, one past the last
    // index 26, gives the last.
    EXPECT_EQ(intervalStepMinutes(-1), 10);
    EXPECT_EQ(intervalStepMinutes(27), 1440);
}

TEST(IntervalText, ReadsHoursAndMinutesInBothLanguages) {
    struct Case { int minutes; const char* en; const char* zh; };
    // From 60 minutes up only whole hours are shown and the rest is dropped: 119 / 60 gives 1 and
    // 1439 / 60 gives 23. The text is capped at 24 hours, so 5000 doesn't read as 83. English
    // needs a singular for 1; the Chinese text has one form.
    const std::vector<Case> cases{
        {300, "5 Hours", "5小时"},   {60, "1 Hour", "1小时"},        {119, "1 Hour", "1小时"},
        {120, "2 Hours", "2小时"},   {1439, "23 Hours", "23小时"},   {1440, "24 Hours", "24小时"},
        {5000, "24 Hours", "24小时"}, {10, "10 Minutes", "10分钟"},  {1, "1 Minute", "1分钟"},
        {59, "59 Minutes", "59分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(intervalText(c.minutes, AppLocalizations(Language::en)), QString::fromUtf8(c.en));
        EXPECT_EQ(intervalText(c.minutes, AppLocalizations(Language::zh)), QString::fromUtf8(c.zh));
    }
}

// A time of 0 means never and must not be formatted as a date; at UTC+8 it would otherwise read as
// a Thursday at 08:00.
TEST(SubscriptionUpdatedText, ANeverUpdatedSubscriptionSaysSoInBothLanguages) {
    const QTimeZone utc8(8 * 3600);
    EXPECT_EQ(subscriptionUpdatedText(0, AppLocalizations(Language::en), utc8), QStringLiteral("Never updated"));
    EXPECT_EQ(subscriptionUpdatedText(0, AppLocalizations(Language::zh), utc8), QStringLiteral("从未更新"));
}

// The moment lies half an hour after midnight UTC, so eight hours forward stay on Thursday while
// one hour back crosses into Wednesday, 23:30.
TEST(SubscriptionUpdatedText, ShowsTheWeekdayAndTheTimeInTheZone) {
    // 2024-01-04 00:30 UTC is a Thursday, 08:30 at UTC+8.
    const std::int64_t seconds = 1704328200;
    EXPECT_EQ(subscriptionUpdatedText(seconds, AppLocalizations(Language::en), QTimeZone(8 * 3600)),
              QStringLiteral("Updated at Thursday, 08:30"));
    EXPECT_EQ(subscriptionUpdatedText(seconds, AppLocalizations(Language::zh), QTimeZone(8 * 3600)),
              QStringLiteral("更新于 星期四, 08:30"));
    // The day turns with the zone.
    EXPECT_EQ(subscriptionUpdatedText(seconds, AppLocalizations(Language::en), QTimeZone(-3600)),
              QStringLiteral("Updated at Wednesday, 23:30"));
}

// A failed attempt after the last good update is told apart from it; none when the last try
// worked.
TEST(SubscriptionUpdatedText, AFailedAttemptAfterTheLastGoodUpdateIsToldApart) {
    const std::int64_t good = 1704328200;        // Thursday 08:30 at UTC+8
    const std::int64_t failed = good + 2 * 86400;  // Saturday
    // A fixed offset has no daylight saving, so adding 2 * 86400 seconds keeps the clock at 08:30
    // and moves only the weekday.
    const QTimeZone utc8(8 * 3600);
    EXPECT_EQ(subscriptionFailedAttemptText(failed, good, AppLocalizations(Language::en), utc8),
              QStringLiteral("Last attempt failed: Saturday, 08:30"));
    EXPECT_EQ(subscriptionFailedAttemptText(failed, good, AppLocalizations(Language::zh), utc8),
              QStringLiteral("上次尝试失败：星期六, 08:30"));
    // A subscription that has never succeeded has 0 as its good time, and any later attempt still
    // counts as failed.
    EXPECT_EQ(subscriptionFailedAttemptText(failed, 0, AppLocalizations(Language::en), utc8),
              QStringLiteral("Last attempt failed: Saturday, 08:30"));
    // Equal times mean the last attempt was the good one, so the text is empty. The next line gets
    // the same result from 0 and 0, where nothing has been tried yet.
    EXPECT_EQ(subscriptionFailedAttemptText(good, good, AppLocalizations(Language::en), utc8), QString());
    EXPECT_EQ(subscriptionFailedAttemptText(0, 0, AppLocalizations(Language::en), utc8), QString());
}

TEST(EditEventFor, OnlyAChangedNameOrLinkRaisesAnEdit) {
    db::SubscriptionInfo stored;
    stored.id = 4;
    stored.name = QStringLiteral("a");
    stored.link = QStringLiteral("https://sub.example/a");
    // With both values unchanged the optional is empty, so there is no event to send and nothing
    // to store or fetch.
    EXPECT_FALSE(editEventFor(stored, {stored.name, stored.link}).has_value());

    // The event carries the id and both values, also the one that didn't change, because an edit
    // writes name and link together.
    const auto renamed = editEventFor(stored, {QStringLiteral("b"), stored.link});
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->id, 4);
    EXPECT_EQ(renamed->name, QStringLiteral("b"));
    EXPECT_EQ(renamed->link, stored.link);

    const auto relinked = editEventFor(stored, {stored.name, QStringLiteral("https://sub.example/b")});
    ASSERT_TRUE(relinked);
    EXPECT_EQ(relinked->link, QStringLiteral("https://sub.example/b"));
}

} // namespace
} // namespace nodes
