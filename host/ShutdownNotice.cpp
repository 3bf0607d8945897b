#include "ShutdownNotice.h"

#include "AppMessageApi.h"
#include "BoundedWait.h"
#include "HostApiCall.h"

#include <cstdio>
#include <functional>

namespace host {

QCoro::Task<> notifyShutdown(engine::channels::BinaryMessenger& messenger) {
    try {
        co_await hostapi::callHostMethod(messenger, engine::channels::StandardCodec(),
                                       hostapi::notifyShutdownChannelName(), std::nullopt);
        std::fputs("Notify Shutdown succeeded!\n", stdout);
    } catch (const engine::channels::ChannelError& error) {
        const QString message = error.message().value_or(QString());
        std::fprintf(stderr, "Notify Shutdown failed: %s\n", message.toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Notify Shutdown failed: %s\n", error.what());
    }
    std::fflush(stdout);
}

QCoro::Task<bool> notifyShutdownWithin(engine::channels::BinaryMessenger& messenger, std::chrono::milliseconds limit) {
    std::function<QCoro::Task<>()> notice = [&messenger] { return notifyShutdown(messenger); };
    const QString name = QStringLiteral("notifyShutdown");
    const bool answered = co_await runWithin(std::move(notice), limit, name);
    if (!answered) {
        std::fprintf(stderr, "Notify Shutdown failed: no answer within %lld ms\n", static_cast<long long>(limit.count()));
        std::fflush(stderr);
    }
    co_return answered;
}

} // namespace host
