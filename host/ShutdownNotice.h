#pragma once

#include <QCoroTask>

#include <chrono>

namespace engine::channels {
class BinaryMessenger;
}

namespace host {

// Tells the application that the login session ends, and prints how it answered:
// "Notify Shutdown succeeded!" on standard output or "Notify Shutdown failed: " and the
// message on standard error. Never throws.
QCoro::Task<> notifyShutdown(engine::channels::BinaryMessenger& messenger);

// How long the end of a session waits for the application's answer.
constexpr std::chrono::seconds kShutdownReplyLimit{5};

// notifyShutdown, waiting for the answer with the event loop running, at most limit; without an
// answer by then it prints "Notify Shutdown failed: " and that it gave up. True when answered.
QCoro::Task<bool> notifyShutdownWithin(engine::channels::BinaryMessenger& messenger,
                                       std::chrono::milliseconds limit = kShutdownReplyLimit);

} // namespace host
