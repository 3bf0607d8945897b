#include "LoggedHandlerErrors.h"

#include "Log.h"

namespace core {

QCoro::Task<std::optional<std::int64_t>> LoggedHandlerErrors::onHandlerError(x::clientgrpc::HandlerError error) {
    engine::logInfo(QStringLiteral("handler error on node %1").arg(QString::fromStdString(error.tag())));
    co_return std::nullopt;
}

} // namespace core
