#pragma once

#include <QCoroTask>

namespace core {
class CoreController;
}
namespace settings {
class SettingsStore;
}

namespace nodes {

class SubscriptionSchedule;

// The "Auto Update" switch and the update interval of the subscriptions page: each change is
// stored, told to the running core, and steers the automatic updater only while the core is
// disconnected (a running core updates subscriptions itself).
class SubscriptionUpdateSettings {
public:
    SubscriptionUpdateSettings(settings::SettingsStore& settings, core::CoreController& core,
                               SubscriptionSchedule& schedule);
    SubscriptionUpdateSettings(const SubscriptionUpdateSettings&) = delete;
    SubscriptionUpdateSettings& operator=(const SubscriptionUpdateSettings&) = delete;

    bool autoUpdate() const;
    // The slider's step for the stored interval (the nearest step when it is none).
    int intervalStep() const;

    QCoro::Task<> setAutoUpdate(bool on);
    // A held timer is set anew so that the new interval counts from the oldest last update.
    QCoro::Task<> setIntervalStep(int step);

private:
    settings::SettingsStore& m_settings;
    core::CoreController& m_core;
    SubscriptionSchedule& m_schedule;
};

} // namespace nodes
