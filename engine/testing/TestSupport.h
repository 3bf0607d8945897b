#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace engine::testing {

// Runs the UI loop until pred holds or the timeout passes; answers pred's last value.
bool processEventsUntil(const std::function<bool()>& pred,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs every event that is queued now, and those they queue in turn, until the queue is empty.
void drainEvents();

// The text of the engine::AppError the call throws; empty when it returns.
QString errorTextOf(const std::function<void()>& call);

} // namespace engine::testing
