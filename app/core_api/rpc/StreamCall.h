#pragma once

// Internal to the RPC clients' sources; not part of the module's interface.

#include "Executor.h"
#include "ServerStream.h"
#include "WireCodec.h"

#include <grpcpp/support/byte_buffer.h>

#include <functional>
#include <memory>
#include <optional>

namespace grpc {
class Channel;
}

namespace core_api::detail {

// One server-streaming call as raw bytes: the request goes out as a stream of exactly one
// message, then every reply is handed to onReply on a gRPC thread. onReply may throw (a reply
// that cannot be decoded); the call is then cancelled and ends with that error. onEnd gets
// nothing after a normal end or a cancel(), else the error.
class StreamCall {
public:
    using OnReply = std::function<void(const grpc::ByteBuffer& reply)>;
    using OnEnd = std::function<void(std::optional<engine::AppError> error)>;

    // Starts the call; the function returned cancels it and may be called at any time.
    static std::function<void()> open(std::shared_ptr<grpc::Channel> channel, const char* path,
                                      grpc::ByteBuffer request, OnReply onReply, OnEnd onEnd);
};

// Messages, the end and errors all pass through the UI queue in order, so a subscriber added
// right after the call was opened sees everything.
template <typename Message>
ServerStream<Message> openStream(std::shared_ptr<grpc::Channel> channel, const char* path,
                                 grpc::ByteBuffer request) {
    engine::Stream<Message> messages;
    auto cancel = StreamCall::open(
        std::move(channel), path, std::move(request),
        [messages](const grpc::ByteBuffer& bytes) {
            Message message;
            decodeReply(bytes, message);
            engine::postToUi([messages, message = std::move(message)]() mutable {
                messages.push(std::move(message));
            });
        },
        [messages](std::optional<engine::AppError> error) {
            engine::postToUi([messages, error = std::move(error)] {
                if (error)
                    messages.fail(*error);
                else
                    messages.close();
            });
        });
    return ServerStream<Message>(std::move(messages), std::move(cancel));
}

} // namespace core_api::detail
