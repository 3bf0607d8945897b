#include "UnavailableDnsBlocking.h"

#include "AppError.h"

namespace core {

QCoro::Task<> UnavailableDnsBlocking::blockDefaultDns(QString) {
    throw engine::AppError(QStringLiteral("The DNS guard for TUN mode is not available in this build"));
    co_return;
}

QCoro::Task<> UnavailableDnsBlocking::unblockDefaultDns() { co_return; }

} // namespace core
