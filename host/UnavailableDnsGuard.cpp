#include "UnavailableDnsGuard.h"

#include "AppError.h"

namespace host {

QCoro::Task<> UnavailableDnsBlocking::disableDns(qint64) {
    throw engine::AppError(QStringLiteral("The DNS guard for TUN mode is not available in this build"));
    co_return;
}

QCoro::Task<> UnavailableDnsBlocking::undoDisableDns() { co_return; }

} // namespace host
