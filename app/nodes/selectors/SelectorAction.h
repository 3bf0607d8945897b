#pragma once

#include <QCoroTask>
#include <QString>

namespace core {
class MessageHost;
}

namespace nodes {

// Starts a selector action that nobody awaits. Its failure (a refused write, a core that
// refused the change) is shown in the language with the error's text, then reported as every
// detached failure is.
void runSelectorAction(QCoro::Task<> action, core::MessageHost& messages, const QString& name);

// The same, awaited: the failure is shown, then raised again.
QCoro::Task<> showingFailure(QCoro::Task<> action, core::MessageHost& messages);

} // namespace nodes
