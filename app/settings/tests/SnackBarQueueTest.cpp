#include "SnackBarQueue.h"

#include "FakeClock.h"
#include "TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace settings;
using namespace std::chrono_literals;
using engine::testing::FakeClock;

namespace {

QString currentText(const SnackBarQueue& q) { return q.current() ? q.current()->text : QString(); }

TEST(SnackBarQueue, ShowsOneAtATimeForItsDurationInOrder) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    queue.showSnackBar(QStringLiteral("first"));
    queue.showSnackBar(QStringLiteral("second"), 2s);
    queue.showSnackBar(QStringLiteral("third"));
    EXPECT_EQ(currentText(queue), QStringLiteral("first"));
    EXPECT_EQ(queue.waitingCount(), 2u);

    clock.advance(3999ms);
    EXPECT_EQ(currentText(queue), QStringLiteral("first"));
    clock.advance(1ms);
    EXPECT_EQ(currentText(queue), QStringLiteral("second"));
    clock.advance(2s);
    EXPECT_EQ(currentText(queue), QStringLiteral("third"));
    clock.advance(4s);
    EXPECT_FALSE(queue.current().has_value());
}

TEST(SnackBarQueue, HidingEndsTheShownOneAndItsTimerLeavesTheNextAlone) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    queue.showSnackBar(QStringLiteral("downloading"), 60s);
    queue.hideCurrent();
    EXPECT_FALSE(queue.current().has_value());
    clock.advance(50s);
    queue.showSnackBar(QStringLiteral("next"), 30s);
    clock.advance(10s);  // the hidden message's 60 s end here
    EXPECT_EQ(currentText(queue), QStringLiteral("next"));
    queue.hideCurrent();
    queue.hideCurrent();
    EXPECT_FALSE(queue.current().has_value());
    // The hidden ones' timers still run out at their time, and start nothing.
    clock.advance(20s);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(SnackBarQueue, NothingWithoutTextOrHost) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.showSnackBar(QStringLiteral("before the root view"));
    EXPECT_FALSE(queue.current().has_value());
    queue.attachHost();
    queue.showSnackBar(QString());
    EXPECT_FALSE(queue.current().has_value());
    queue.showSnackBar(QStringLiteral("shown"));
    queue.showSnackBar(QStringLiteral("waiting"));
    queue.detachHost();
    EXPECT_FALSE(queue.current().has_value());
    EXPECT_EQ(queue.waitingCount(), 0u);
    clock.advance(10s);
    EXPECT_FALSE(queue.current().has_value());
}

TEST(SnackBarQueue, PublishesWhatIsShown) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    QStringList seen;
    auto sub = queue.shown().subscribe(
        [&](const std::optional<SnackBarMessage>& m) { seen << (m ? m->text : QStringLiteral("-")); });
    queue.showSnackBar(QStringLiteral("saved"));
    clock.advance(4s);
    engine::testing::drainEvents();
    EXPECT_EQ(seen, (QStringList{"-", "saved", "-"}));
}

// The shown message's timer outlives the queue: it shows nothing more, starts no timer for the
// waiting one, and ends with its time.
TEST(SnackBarQueue, AQueueGoneWhileShowingShowsNothingMore) {
    FakeClock clock;
    QStringList seen;
    engine::Subscription listening;
    {
        SnackBarQueue queue(clock);
        queue.attachHost();
        listening = queue.shown().subscribe([&](const std::optional<SnackBarMessage>& message) {
            seen << (message ? message->text : QStringLiteral("-"));
        });
        queue.showSnackBar(QStringLiteral("short-lived"));
        queue.showSnackBar(QStringLiteral("never shown"));
        engine::testing::drainEvents();
    }
    const QStringList before = seen;
    EXPECT_EQ(before.back(), QStringLiteral("short-lived"));
    clock.advance(SnackBarQueue::kDefaultDuration);
    engine::testing::drainEvents();
    EXPECT_EQ(seen, before);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

} // namespace

namespace {

// A long notice lets every other message pass, comes back after them, shows once per key and
// goes when hidden by its key, shown or waiting.
TEST(SnackBarQueue, ANoticeLetsOtherMessagesPassAndShowsOncePerKey) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    queue.showNotice(QStringLiteral("geo"), QStringLiteral("downloading"), 60s);
    queue.showNotice(QStringLiteral("geo"), QStringLiteral("downloading"), 60s);  // a retry
    EXPECT_EQ(currentText(queue), QStringLiteral("downloading"));
    EXPECT_EQ(queue.waitingCount(), 0u);

    queue.showSnackBar(QStringLiteral("copied"));
    queue.showSnackBar(QStringLiteral("saved"));
    EXPECT_EQ(currentText(queue), QStringLiteral("copied"));
    queue.showNotice(QStringLiteral("geo"), QStringLiteral("downloading"), 60s);
    EXPECT_EQ(queue.waitingCount(), 2u);  // "saved", then the notice once
    clock.advance(4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("saved"));
    clock.advance(4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("downloading"));

    queue.hideNotice(QStringLiteral("geo"));
    EXPECT_FALSE(queue.current().has_value());
    EXPECT_EQ(queue.waitingCount(), 0u);
}

TEST(SnackBarQueue, HidingAWaitingNoticeLeavesTheShownMessage) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    queue.showSnackBar(QStringLiteral("copied"));
    queue.showNotice(QStringLiteral("geo"), QStringLiteral("downloading"), 60s);
    queue.hideNotice(QStringLiteral("geo"));
    queue.hideNotice(QStringLiteral("other"));
    EXPECT_EQ(currentText(queue), QStringLiteral("copied"));
    clock.advance(4s);
    EXPECT_FALSE(queue.current().has_value());
}

} // namespace

namespace {

// A message with an action or a command stays past its time until dismissed; a newer message
// still shows after that time, the staying one back after it; without an action label it goes.
TEST(SnackBarQueue, AMessageToActOnStaysUntilDismissedAndLetsNewerOnesPass) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    const auto run = std::make_shared<const std::function<void()>>([] {});
    queue.showSnackBar(QStringLiteral("got 3, 1 failed"), 4s, SnackBarAction{QStringLiteral("Failed nodes"), run});
    queue.showSnackBar(QStringLiteral("saved"));
    clock.advance(4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("saved"));
    clock.advance(4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("got 3, 1 failed"));
    clock.advance(10min);
    EXPECT_EQ(currentText(queue), QStringLiteral("got 3, 1 failed"));
    // A notice waits behind it; an ordinary message passes at once now that it had its time.
    queue.showNotice(QStringLiteral("geo"), QStringLiteral("geo failed"), 4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("got 3, 1 failed"));
    queue.showSnackBar(QStringLiteral("copied"));
    EXPECT_EQ(currentText(queue), QStringLiteral("copied"));
    clock.advance(4s);
    EXPECT_EQ(currentText(queue), QStringLiteral("got 3, 1 failed"));
    queue.hideCurrent();
    EXPECT_EQ(currentText(queue), QStringLiteral("geo failed"));
    clock.advance(4s);
    EXPECT_FALSE(queue.current().has_value());

    queue.showSnackBar(QStringLiteral("got 3"), 4s, SnackBarAction{QString(), run});
    queue.showCopyable(QStringLiteral("grant it with the line below"), {QStringLiteral("sudo setcap cap_net_admin+ep x")});
    clock.advance(4s);
    ASSERT_TRUE(queue.current().has_value());
    EXPECT_EQ(queue.current()->copy, SnackBarCopy{QStringLiteral("sudo setcap cap_net_admin+ep x")});
    clock.advance(1h);
    EXPECT_EQ(currentText(queue), QStringLiteral("grant it with the line below"));
}

// A burst of results of one kind: the newest replaces those not shown yet, and the one shown
// first does not come back after it.
TEST(SnackBarQueue, ANewerResultOfTheSameKindReplacesTheOlderOnes) {
    FakeClock clock;
    SnackBarQueue queue(clock);
    queue.attachHost();
    const auto run = std::make_shared<const std::function<void()>>([] {});
    const QString kind = QStringLiteral("import");
    for (int i = 1; i <= 100; ++i)
        queue.showSnackBar(QStringLiteral("import %1").arg(i), 1500ms, SnackBarAction{QStringLiteral("Failed nodes"), run},
                           kind);
    queue.showSnackBar(QStringLiteral("saved"));
    EXPECT_EQ(currentText(queue), QStringLiteral("import 1"));
    EXPECT_EQ(queue.waitingCount(), 2u);
    clock.advance(1500ms);
    EXPECT_EQ(currentText(queue), QStringLiteral("import 100"));
    queue.hideCurrent();
    EXPECT_EQ(currentText(queue), QStringLiteral("saved"));
    clock.advance(4s);
    EXPECT_FALSE(queue.current().has_value()) << currentText(queue).toStdString();
    // Messages of other kinds and of none all wait their turn.
    queue.showSnackBar(QStringLiteral("a"), 4s, SnackBarAction{QStringLiteral("Open"), run}, QStringLiteral("one"));
    queue.showSnackBar(QStringLiteral("b"), 4s, SnackBarAction{QStringLiteral("Open"), run}, QStringLiteral("two"));
    queue.showSnackBar(QStringLiteral("c"));
    queue.showSnackBar(QStringLiteral("d"));
    EXPECT_EQ(queue.waitingCount(), 3u);
}

} // namespace
