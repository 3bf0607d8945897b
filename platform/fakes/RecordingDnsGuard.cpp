/*
 * Both calls log themselves first, then either throw the requested failure or change
 * blockedOutside, so a refused call is recorded yet leaves the block as it was.
 */
#include "fakes/RecordingDnsGuard.h"

#include "channels/ChannelError.h"

#include <utility>

namespace platform::fakes {

QCoro::Task<> RecordingDnsGuard::disableDns(qint64 interfaceIndex) {
    calls << QStringLiteral("disableDNS(%1)").arg(interfaceIndex);
    // The exchange clears failNext before throwing, so a retry succeeds.
    if (std::exchange(failNext, false)) throw engine::channels::ChannelError(failCode, QString());
    blockedOutside = interfaceIndex;
    co_return;
}

QCoro::Task<> RecordingDnsGuard::undoDisableDns() {
    calls << QStringLiteral("undoDisableDNS");
    if (std::exchange(failNext, false)) throw engine::channels::ChannelError(failCode, QString());
    blockedOutside.reset();
    co_return;
}

} // namespace platform::fakes
