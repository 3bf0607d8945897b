#pragma once

#include "channels/BinaryMessenger.h"
#include "channels/ChannelError.h"
#include "channels/CodecValue.h"
#include "channels/StandardCodec.h"

#include <variant>

namespace engine::channels {

// A call of a named method on a method channel.
struct MethodCall {
    QString method;
    Value arguments;
    bool operator==(const MethodCall&) const = default;
};

// The reply of a channel that serves no method of that name.
struct NotImplemented {
    bool operator==(const NotImplemented&) const = default;
};

// What a method call answers: its result, its error, or that the method is not served.
using MethodReply = std::variant<Value, ChannelError, NotImplemented>;

// The engine's standard method codec over the standard message codec: a call is the method's
// name followed by its arguments; a success is byte 0 and the result; an error is byte 1, its
// code, message and details; not implemented is an empty reply. Malformed input throws AppError.
class StandardMethodCodec {
public:
    explicit StandardMethodCodec(CodecOptions options = {});

    QByteArray encodeMethodCall(const MethodCall& call) const;
    MethodCall decodeMethodCall(const BinaryMessenger::Message& message) const;

    BinaryMessenger::Message encodeReply(const MethodReply& reply) const;
    MethodReply decodeReply(const BinaryMessenger::Message& message) const;

private:
    StandardCodec m_codec;
};

} // namespace engine::channels
