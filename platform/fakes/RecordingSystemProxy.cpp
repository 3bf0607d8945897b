/*
 * Logs each request before deciding its outcome, so a refused one appears in calls while current
 * keeps its former value. failNext is cleared as it is read and therefore refuses a single call.
 */
#include "fakes/RecordingSystemProxy.h"

#include "channels/ChannelError.h"

#include <utility>

namespace platform::fakes {

QCoro::Task<> RecordingSystemProxy::set(SystemProxySettings settings) {
    // Must come before the move below, which empties settings.
    calls << QStringLiteral("set ") + settings.server.value_or(QStringLiteral("<none>"));
    if (std::exchange(failNext, false))
        throw engine::channels::ChannelError(failCode, QStringLiteral("The proxy setting was refused"));
    current = std::move(settings);
    co_return;
}

QCoro::Task<> RecordingSystemProxy::remove() {
    calls << QStringLiteral("remove");
    if (std::exchange(failNext, false))
        throw engine::channels::ChannelError(failCode, QStringLiteral("The proxy setting was refused"));
    current.reset();
    co_return;
}

} // namespace platform::fakes
