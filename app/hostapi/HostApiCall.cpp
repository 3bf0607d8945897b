#include "HostApiCall.h"

#include "channels/BinaryMessenger.h"
#include "channels/StandardCodec.h"

namespace hostapi {

using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;

engine::channels::StandardCodec hostApiCodec() {
    return engine::channels::StandardCodec(engine::channels::CodecOptions{true, {}});
}

ChannelError unansweredChannelError(const QString& channelName) {
    return ChannelError(QStringLiteral("channel-error"),
                        QStringLiteral("Unable to establish connection on channel: \"") + channelName +
                            QStringLiteral("\"."));
}

namespace {

ChannelError malformedReply(const QString& channelName) {
    return ChannelError(QStringLiteral("channel-error"),
                        QStringLiteral("Malformed reply on channel: \"") + channelName + QStringLiteral("\"."));
}

} // namespace

QCoro::Task<Value> callHostMethod(engine::channels::BinaryMessenger& messenger,
                                  engine::channels::StandardCodec codec, QString channelName,
                                  std::optional<ValueList> arguments) {
    const auto request = arguments ? codec.encodeMessage(Value(std::move(*arguments))) : std::nullopt;
    const auto replyBytes = co_await messenger.send(channelName, request);
    if (!replyBytes) throw unansweredChannelError(channelName);
    Value reply;
    try {
        reply = codec.decode(*replyBytes);
    } catch (const engine::AppError&) {
        throw malformedReply(channelName);
    }
    const auto* items = reply.as<ValueList>();
    if (!items) throw unansweredChannelError(channelName);
    if (items->size() > 1) {
        // An error reply needs its three items: a text code and a text (or null) message.
        if (items->size() < 3) throw malformedReply(channelName);
        const auto* code = (*items)[0].as<QString>();
        const auto* message = (*items)[1].as<QString>();
        if (!code || (!message && !(*items)[1].isNull())) throw malformedReply(channelName);
        throw ChannelError(*code, message ? std::optional<QString>(*message) : std::nullopt, (*items)[2]);
    }
    co_return items->empty() ? Value() : items->front();
}

} // namespace hostapi
