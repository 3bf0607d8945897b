#pragma once

#include "SubscriptionSchedule.h"

#include <QStringList>

namespace nodes::testing {

// Stands in for the automatic updater's timer: records each call.
class RecordingSchedule final : public SubscriptionSchedule {
public:
    void startIfIdle() override { calls << QStringLiteral("startIfIdle"); }
    void cancelTimer() override { calls << QStringLiteral("cancelTimer"); }
    void rescheduleIfHeld() override { calls << QStringLiteral("rescheduleIfHeld"); }

    QStringList calls;
};

} // namespace nodes::testing
