/*
 * Receives set and remove requests from two message channels, runs them on the desktop backend and
 * encodes the outcome as the reply. The constructor registers one handler per channel; each passes
 * its message to answer, which decodes it, awaits the backend and turns exceptions into error
 * replies. The destructor clears both handlers.
 */
#include "SystemProxyPlugin.h"

#include "SystemProxy.h"
#include "SystemProxyChannels.h"

#include "AppError.h"
#include "channels/BinaryMessenger.h"
#include "channels/ChannelError.h"

namespace platform {

using engine::channels::BinaryMessenger;
using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;
namespace spc = system_proxy_channels;

namespace {

using Call = std::function<QCoro::Task<>(const Value& request)>;

// Call and message are taken by value because the coroutine can outlive the handler call that
// started it; references would dangle once it suspends.
QCoro::Task<BinaryMessenger::Message> answer(Call call, BinaryMessenger::Message message) {
    const auto codec = spc::codec();
    ValueList reply;
    try {
        const Value request = codec.decodeMessage(message);
        co_await call(request);
        reply = {Value()};
    } catch (const ChannelError& e) {
        reply = e.toReplyList();
    } catch (const std::exception& e) {
        reply = {Value(engine::errorText(e)), Value("Error"), Value()};
    }
    co_return codec.encodeMessage(Value(reply));
}

SystemProxySettings settingsArgument(const Value& request) {
    const auto* list = request.as<ValueList>();
    // The arguments arrive as a list of exactly one value; an empty list throws like a missing
    // one.
    if (!list || list->size() != 1) throw engine::AppError(QStringLiteral("settings_arg unexpectedly missing."));
    return spc::fromValue(list->front());
}

} // namespace

SystemProxyPlugin::SystemProxyPlugin(BinaryMessenger& messenger, SystemProxy& backend, QString suffix)
    : m_messenger(messenger), m_backend(backend), m_suffix(std::move(suffix)) {
    m_messenger.setMessageHandler(spc::channelName(spc::kSetMethod, m_suffix), [this](BinaryMessenger::Message m) {
        // settingsArgument runs inside the try of answer, so bad settings become an error reply
        // and never reach the backend.
        return answer([this](const Value& request) { return m_backend.set(settingsArgument(request)); },
                      std::move(m));
    });
    m_messenger.setMessageHandler(spc::channelName(spc::kRemoveMethod, m_suffix),
                                  [this](BinaryMessenger::Message m) {
                                      return answer([this](const Value&) { return m_backend.remove(); }, std::move(m));
                                  });
}

SystemProxyPlugin::~SystemProxyPlugin() {
    // The handlers capture this, so they must go before the object does; the messenger has to be
    // still alive here.
    m_messenger.setMessageHandler(spc::channelName(spc::kSetMethod, m_suffix), {});
    m_messenger.setMessageHandler(spc::channelName(spc::kRemoveMethod, m_suffix), {});
}

} // namespace platform
