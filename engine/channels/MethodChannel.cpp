/*
 * Serves and makes method calls by translating between messenger messages and typed calls. For a
 * served call, the lambda set on the messenger decodes the request, lets the handler answer into a
 * MethodResult and encodes what take() gives; invokeMethod() encodes the call and decodes the
 * reply. A handler must answer before it returns, because its result is read right after.
 */
#include "channels/MethodChannel.h"

#include "AppError.h"

#include <memory>

namespace engine::channels {
namespace {

QCoro::Task<BinaryMessenger::Message> readyReply(BinaryMessenger::Message message) { co_return message; }

} // namespace

void MethodResult::success(Value result) { answer(std::move(result)); }

void MethodResult::error(QString code, std::optional<QString> message, Value details) {
    answer(ChannelError(std::move(code), std::move(message), std::move(details)));
}

void MethodResult::notImplemented() { answer(NotImplemented{}); }

MethodReply MethodResult::take() {
    MethodReply reply = m_reply ? std::move(*m_reply) : MethodReply(NotImplemented{});
    // Needed after the move: a moved-from optional still holds a value, which would make a later
    // answer() throw.
    m_reply.reset();
    return reply;
}

void MethodResult::answer(MethodReply reply) {
    // A second answer would contradict the first one the caller already has.
    if (m_reply) throw AppError(QStringLiteral("a method call answered twice"));
    m_reply = std::move(reply);
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, QString name, StandardMethodCodec codec)
    : m_messenger(messenger), m_name(std::move(name)), m_codec(std::move(codec)) {}

MethodChannel::~MethodChannel() {
    // Only while serving, so that destroying a channel used just for calls leaves alone a handler
    // set elsewhere under the same name.
    if (m_serving) m_messenger.setMessageHandler(m_name, {});
}

void MethodChannel::setMethodCallHandler(Handler handler) {
    m_serving = static_cast<bool>(handler);
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    // The messenger may keep the handler for a call in flight after the channel is gone, so it
    // owns what it uses.
    auto shared = std::make_shared<Handler>(std::move(handler));
    m_messenger.setMessageHandler(m_name, [shared, codec = m_codec](BinaryMessenger::Message message) {
        const MethodCall call = codec.decodeMethodCall(message);
        MethodResult result;
        (*shared)(call, result);
        return readyReply(codec.encodeReply(result.take()));
    });
}

QCoro::Task<MethodReply> MethodChannel::invokeMethod(QString method, Value arguments) {
    BinaryMessenger::Message request = m_codec.encodeMethodCall({std::move(method), std::move(arguments)});
    const BinaryMessenger::Message reply = co_await m_messenger.send(m_name, std::move(request));
    // The codec member is read after the wait, so the channel must outlive the calls it makes.
    co_return m_codec.decodeReply(reply);
}

} // namespace engine::channels
