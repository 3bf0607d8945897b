#include "AppMessageApi.h"

#include "HostApiCall.h"
#include "SettingsStore.h"

#include "AppError.h"
#include "Log.h"
#include "SystemProxy.h"
#include "channels/BinaryMessenger.h"
#include "channels/ChannelNames.h"

namespace hostapi {

using engine::channels::BinaryMessenger;
using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;

QString notifyShutdownChannelName(const QString& suffix) {
    return engine::channels::apiChannelName(QStringLiteral("ombrix"), QStringLiteral("AppMessageApi"),
                                            QStringLiteral("notifyShutdown"), suffix);
}

QCoro::Task<> onNotifyShutdown(ShutdownState& core, platform::SystemProxy& systemProxy, settings::SettingsStore* settings) {
    core.setShuttingDown();
    engine::logDebug(QStringLiteral("notifyShutdown"));
    if (settings) settings->flush();
    if (core.systemProxySet()) {
        co_await systemProxy.remove();
        core.clearSystemProxySet();
    }
}

namespace {

QCoro::Task<BinaryMessenger::Message> answerShutdown(ShutdownState& core, platform::SystemProxy& systemProxy,
                                                     settings::SettingsStore* settings) {
    ValueList reply;
    try {
        co_await onNotifyShutdown(core, systemProxy, settings);
    } catch (const ChannelError& e) {
        reply = e.toReplyList();
    } catch (const std::exception& e) {
        reply = {Value("error"), Value(engine::errorText(e)), Value()};
    }
    co_return hostApiCodec().encodeMessage(Value(reply));
}

} // namespace

void bindAppMessageApi(BinaryMessenger& messenger, ShutdownState& core, platform::SystemProxy& systemProxy,
                       settings::SettingsStore* settings, const QString& suffix) {
    messenger.setMessageHandler(notifyShutdownChannelName(suffix),
                                [&core, &systemProxy, settings](BinaryMessenger::Message) {
                                    return answerShutdown(core, systemProxy, settings);
                                });
}

} // namespace hostapi
