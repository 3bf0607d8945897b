#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace engine::testing {

// Runs the UI loop until pred holds or the timeout passes; answers pred's last value. The
// default is a guard that the sanitizer build meets on two busy cores, not a speed goal.
bool processEventsUntil(const std::function<bool()>& pred,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

// How long a test watches, once what it waited for has come, for what must not follow: a
// duplicate, a second request, a late failure. Loopback replies and worker jobs take far less.
inline constexpr std::chrono::milliseconds kQuietWindow{100};

// Runs the UI loop for the whole window; false as soon as pred stops holding.
bool holdsFor(const std::function<bool()>& pred, std::chrono::milliseconds window = kQuietWindow);

// Waits until pred holds, then watches the quiet window for it to stop holding: an "exactly N"
// check that a late duplicate fails.
bool reachesAndStays(const std::function<bool()>& pred, std::chrono::milliseconds window = kQuietWindow);

// Runs the UI loop for the whole window, so that replies still on their way land before their
// receivers go (a fixture's tear-down).
void processEventsFor(std::chrono::milliseconds window = kQuietWindow);

// Runs every event that is queued now, and those they queue in turn, until the queue is empty.
void drainEvents();

// The text of the engine::AppError the call throws; empty when it returns.
QString errorTextOf(const std::function<void()>& call);

} // namespace engine::testing
