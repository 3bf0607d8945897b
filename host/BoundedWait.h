#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace host {

// Runs step detached and waits for it with the event loop running, at most limit. True when
// it finished (its failure included, which detach logs under name); false when the wait gave up
// and the step goes on without anyone waiting.
QCoro::Task<bool> runWithin(std::function<QCoro::Task<>()> step, std::chrono::milliseconds limit, QString name);

} // namespace host
