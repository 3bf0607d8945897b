#include "HostStubs.h"

#include "AppError.h"
#include "Log.h"

namespace host {

QCoro::Task<> UnavailableDnsBlocking::blockDefaultDns(QString) {
    throw engine::AppError(QStringLiteral("The DNS guard for TUN mode is not available in this build"));
    co_return;
}

QCoro::Task<> UnavailableDnsBlocking::unblockDefaultDns() { co_return; }

QCoro::Task<> LoggedHandlerErrors::onHandlerError(x::clientgrpc::HandlerError error) {
    engine::logInfo(QStringLiteral("handler error on node %1").arg(QString::fromStdString(error.tag())));
    co_return;
}

} // namespace host
