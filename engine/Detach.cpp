#include "Detach.h"

#include "AppError.h"
#include "Log.h"

namespace engine::detail {

QCoro::Task<> runDetached(QCoro::Task<> task, QString name) {
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (const std::exception& e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    const QString line = name + QStringLiteral(" error");
    logError(line + QStringLiteral(": ") + failure);
    reportError(line, failure);
}

} // namespace engine::detail
