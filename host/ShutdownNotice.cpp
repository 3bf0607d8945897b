#include "ShutdownNotice.h"

#include "AppMessageApi.h"
#include "HostApiCall.h"

#include <cstdio>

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

} // namespace host
