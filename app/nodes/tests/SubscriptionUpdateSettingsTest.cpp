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
using ::testing::UnorderedElementsAre;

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

// A running core updates by itself: it is told, and the switch leaves the updater alone (which
// holds no timer then, so nothing is rescheduled either).
TEST_F(SubscriptionUpdateSettingsTest, WhileConnectedTheCoreIsToldAndTheTimerIsLeft) {
    connectCore();
    engine::testing::runTask(subject().setAutoUpdate(false));
    engine::testing::runTask(subject().setIntervalStep(3));
    EXPECT_FALSE(m_stack->settings().autoUpdate());
    EXPECT_EQ(m_stack->settings().updateInterval(), 60);
    EXPECT_TRUE(engine::testing::processEventsUntil([this] { return coreCalls().size() == 2; }));
    // Sent without waiting for the answers, so in either order.
    EXPECT_THAT(coreCalls(), UnorderedElementsAre(QStringLiteral("SetAutoSubscriptionUpdate"),
                                                  QStringLiteral("SetSubscriptionInterval")));
    EXPECT_THAT(m_schedule.calls, ElementsAre(QStringLiteral("rescheduleIfHeld")));
}

// A new interval counts from the oldest last update: the updater is asked to set its timer anew.
TEST_F(SubscriptionUpdateSettingsTest, ANewIntervalIsStoredAsItsStepAndReschedules) {
    for (const auto& [step, minutes] : {std::pair{0, 10}, std::pair{26, 1440}, std::pair{40, 1440}}) {
        SCOPED_TRACE(step);
        m_schedule.calls.clear();
        engine::testing::runTask(subject().setIntervalStep(step));
        EXPECT_EQ(m_stack->settings().updateInterval(), minutes);
        EXPECT_THAT(m_schedule.calls, ElementsAre(QStringLiteral("rescheduleIfHeld")));
    }
    EXPECT_TRUE(engine::testing::holdsFor([this] { return coreCalls().isEmpty(); }));
}

} // namespace
} // namespace nodes::testing
