#pragma once

#include <functional>

class QObject;

namespace engine {

// Runs fn on the thread of the application object, after the events already queued there.
// Safe to call from any thread; order between calls from one thread is kept.
void postToUi(std::function<void()> fn);

// Runs fn on the thread of context after queued events, and not at all once context is gone.
void postTo(QObject* context, std::function<void()> fn);

// True on the thread of the application object.
bool isUiThread();

} // namespace engine
