#include "channels/MethodCodec.h"

#include "AppError.h"

namespace engine::channels {
namespace {

[[noreturn]] void malformed(const QString& what) {
    throw AppError(QStringLiteral("Message corrupted: ") + what);
}

// The envelope's first byte is the type byte of null (success) or true (error), so an
// envelope is the value sequence [null, result] or [true, code, message, details].
const Value kSuccessMark = Value();
const Value kErrorMark = Value(true);

} // namespace

StandardMethodCodec::StandardMethodCodec(CodecOptions options) : m_codec(std::move(options)) {}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
    return m_codec.encodeSequence({Value(call.method), call.arguments});
}

MethodCall StandardMethodCodec::decodeMethodCall(const BinaryMessenger::Message& message) const {
    if (!message) malformed(QStringLiteral("a method call without a message"));
    const ValueList values = m_codec.decodeSequence(*message);
    if (values.size() != 2) malformed(QStringLiteral("a method call is a name and its arguments"));
    const QString* method = values[0].as<QString>();
    if (!method) malformed(QStringLiteral("a method name that is not a text"));
    return {*method, values[1]};
}

BinaryMessenger::Message StandardMethodCodec::encodeReply(const MethodReply& reply) const {
    if (const Value* result = std::get_if<Value>(&reply)) return m_codec.encodeSequence({kSuccessMark, *result});
    if (const ChannelError* error = std::get_if<ChannelError>(&reply)) {
        ValueList values{kErrorMark};
        for (Value& v : error->toReplyList()) values.push_back(std::move(v));
        return m_codec.encodeSequence(values);
    }
    return std::nullopt;
}

MethodReply StandardMethodCodec::decodeReply(const BinaryMessenger::Message& message) const {
    if (!message || message->isEmpty()) return NotImplemented{};
    const ValueList values = m_codec.decodeSequence(*message);
    if (values.size() == 2 && values[0] == kSuccessMark) return values[1];
    // An error envelope may carry a fourth text, the stack trace of the other side.
    if ((values.size() == 4 || values.size() == 5) && values[0] == kErrorMark) {
        const QString* code = values[1].as<QString>();
        const QString* text = values[2].as<QString>();
        if (code && (text || values[2].isNull()))
            return ChannelError(*code, text ? std::optional<QString>(*text) : std::nullopt, values[3]);
    }
    malformed(QStringLiteral("a reply that is neither a result nor an error"));
}

} // namespace engine::channels
