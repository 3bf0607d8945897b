#include "SubscriptionUpdateSettings.h"

#include "SubscriptionIntervals.h"
#include "SubscriptionSchedule.h"

#include "CoreController.h"
#include "SettingsStore.h"

namespace nodes {

SubscriptionUpdateSettings::SubscriptionUpdateSettings(settings::SettingsStore& settings, core::CoreController& core,
                                                       SubscriptionSchedule& schedule)
    : m_settings(settings), m_core(core), m_schedule(schedule) {}

bool SubscriptionUpdateSettings::autoUpdate() const { return m_settings.autoUpdate(); }

int SubscriptionUpdateSettings::intervalStep() const { return intervalStepIndex(m_settings.updateInterval()); }

QCoro::Task<> SubscriptionUpdateSettings::setAutoUpdate(bool on) {
    m_settings.setAutoUpdate(on);
    co_await m_core.setAutoSubscriptionUpdate(on);
    // Both read after the wait: a start that was connecting has ended by now, and of quick
    // flips the last one stored decides, whichever wait ends first.
    if (m_core.status() != core::YxStatus::disconnected) co_return;
    if (m_settings.autoUpdate()) m_schedule.startIfIdle();
    else m_schedule.cancelTimer();
}

QCoro::Task<> SubscriptionUpdateSettings::setIntervalStep(int step) {
    const int minutes = intervalStepMinutes(step);
    m_settings.setUpdateInterval(minutes);
    co_await m_core.setSubscriptionInterval(minutes);
    m_schedule.rescheduleIfHeld();
}

} // namespace nodes
