#pragma once

#include <QCoroTask>

namespace engine::channels {
class BinaryMessenger;
}

namespace host {

// Tells the application that the login session ends, and prints how it answered:
// "Notify Shutdown succeeded!" on standard output or "Notify Shutdown failed: " and the
// message on standard error. Never throws.
QCoro::Task<> notifyShutdown(engine::channels::BinaryMessenger& messenger);

} // namespace host
