/*
 * Wraps a selector action so that its failure is first shown to the user and then raised again for
 * whoever awaits or detaches it.
 */
#include "SelectorAction.h"

#include "AppError.h"
#include "Detach.h"
#include "MessageHost.h"

#include <exception>

namespace nodes {

QCoro::Task<> showingFailure(QCoro::Task<> action, core::MessageHost& messages) {
    std::exception_ptr failure;
    QString text;
    try {
        co_await std::move(action);
        co_return;
    } catch (const std::exception& e) {
        // Holding the exception by pointer lets the rethrow below raise it with its original type.
        failure = std::current_exception();
        text = engine::errorText(e);
    }
    messages.showFailure(QStringLiteral("选择器操作失败"), QStringLiteral("Selector action failed"), text);
    std::rethrow_exception(failure);
}

void runSelectorAction(QCoro::Task<> action, core::MessageHost& messages, const QString& name) {
    engine::detach(showingFailure(std::move(action), messages), name);
}

} // namespace nodes
