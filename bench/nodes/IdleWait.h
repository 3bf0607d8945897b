#pragma once

#include <chrono>
#include <functional>

namespace bench {

// Runs the event loop until pred holds or the timeout passes, checking every few milliseconds
// while the loop sleeps in between: unlike a loop of processEvents, the waiting costs the thread
// no CPU, so the thread's CPU time is the work its events brought. pred's result at the end.
bool waitOnLoopUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

} // namespace bench
