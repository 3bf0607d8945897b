#include "LoggedHandlerErrors.h"

#include "Log.h"

namespace core {

QCoro::Task<> LoggedHandlerErrors::onHandlerError(x::clientgrpc::HandlerError error) {
    engine::logInfo(QStringLiteral("handler error on node %1").arg(QString::fromStdString(error.tag())));
    co_return;
}

} // namespace core
