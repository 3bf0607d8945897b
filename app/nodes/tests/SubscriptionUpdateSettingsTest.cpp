#include "SubscriptionUpdateSettings.h"

#include "NodesFixture.h"
#include "RecordingSchedule.h"

#include "CoreController.h"
#include "SettingsStore.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QStringList kSubscriptionRpcs{QStringLiteral("SetAutoSubscriptionUpdate"),
                                    QStringLiteral("SetSubscriptionInterval")};

// The page's settings over the development core's controller, the automatic updater's timer
// recorded.
class SubscriptionUpdateSettingsTest : public NodesFixture {
protected:
    SubscriptionUpdateSettings& subject() {
        if (!m_subject)
            m_subject = std::make_unique<SubscriptionUpdateSettings>(m_stack->settings(), m_stack->coreController(),
                                                                      m_schedule);
        return *m_subject;
    }
    QStringList coreCalls() const { return m_stack->devcore().calls(kSubscriptionRpcs); }

    RecordingSchedule m_schedule;
    std::unique_ptr<SubscriptionUpdateSettings> m_subject;
};

TEST_F(SubscriptionUpdateSettingsTest, StartsFromTheStoredValuesAndTheirNearestStep) {
    EXPECT_TRUE(subject().autoUpdate());  // unset counts as on
    EXPECT_EQ(subject().intervalStep(), 7);
    m_stack->settings().setUpdateInterval(100);
    m_stack->settings().setAutoUpdate(false);
    EXPECT_FALSE(subject().autoUpdate());
    EXPECT_EQ(subject().intervalStep(), 4);
    EXPECT_EQ(m_stack->settings().updateInterval(), 100);  // showing a step stores nothing
}

// While the core is stopped the switch steers the updater's timer and tells the core nothing.
TEST_F(SubscriptionUpdateSettingsTest, TheSwitchStartsAndCancelsTheTimerWhileDisconnected) {
    engine::testing::runTask(subject().setAutoUpdate(false));
    EXPECT_FALSE(m_stack->settings().autoUpdate());
    engine::testing::runTask(subject().setAutoUpdate(true));
    EXPECT_TRUE(m_stack->settings().autoUpdate());
    EXPECT_THAT(m_schedule.calls, ElementsAre(QStringLiteral("cancelTimer"), QStringLiteral("startIfIdle")));
    EXPECT_TRUE(engine::testing::holdsFor([this] { return coreCalls().isEmpty(); }));
}

// A running core updates by itself: it is told, and the updater is left alone.
TEST_F(SubscriptionUpdateSettingsTest, WhileConnectedTheCoreIsToldAndTheTimerIsLeft) {
    connectCore();
    engine::testing::runTask(subject().setAutoUpdate(false));
    engine::testing::runTask(subject().setIntervalStep(3));
    EXPECT_FALSE(m_stack->settings().autoUpdate());
    EXPECT_EQ(m_stack->settings().updateInterval(), 60);
    EXPECT_TRUE(engine::testing::processEventsUntil([this] { return coreCalls().size() == 2; }));
    EXPECT_THAT(coreCalls(), ElementsAre(QStringLiteral("SetAutoSubscriptionUpdate"),
                                         QStringLiteral("SetSubscriptionInterval")));
    EXPECT_THAT(m_schedule.calls, IsEmpty());
}

// A new interval counts from the oldest last update: a held timer is set anew, none is not made.
TEST_F(SubscriptionUpdateSettingsTest, ANewIntervalReschedulesOnlyAHeldTimer) {
    engine::testing::runTask(subject().setIntervalStep(0));
    EXPECT_EQ(m_stack->settings().updateInterval(), 10);
    EXPECT_THAT(m_schedule.calls, IsEmpty());

    m_schedule.isHeld = true;
    engine::testing::runTask(subject().setIntervalStep(26));
    EXPECT_EQ(m_stack->settings().updateInterval(), 1440);
    EXPECT_THAT(m_schedule.calls, ElementsAre(QStringLiteral("cancelTimer"), QStringLiteral("scheduleNextUpdate")));
    EXPECT_TRUE(m_schedule.isHeld);
}

} // namespace
} // namespace nodes::testing
