#pragma once

#include "SubscriptionSchedule.h"

#include <QStringList>

namespace nodes::testing {

// Stands in for the automatic updater's timer: records each call and holds a timer as told.
class RecordingSchedule final : public SubscriptionSchedule {
public:
    bool hasTimer() const override { return isHeld; }
    void startIfIdle() override {
        calls << QStringLiteral("startIfIdle");
        isHeld = true;
    }
    void cancelTimer() override {
        calls << QStringLiteral("cancelTimer");
        isHeld = false;
    }
    void scheduleNextUpdate() override {
        calls << QStringLiteral("scheduleNextUpdate");
        isHeld = true;
    }

    QStringList calls;
    bool isHeld = false;
};

} // namespace nodes::testing
