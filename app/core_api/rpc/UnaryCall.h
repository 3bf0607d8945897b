#pragma once

// Internal to the RPC clients' sources; not part of the module's interface.

#include "WireCodec.h"

#include <QCoroTask>

#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

namespace grpc {
class Channel;
}

namespace core_api::detail {

// One unary call as raw bytes, awaitable once. It starts when awaited, resumes the awaiting
// coroutine on the UI thread and then gives the reply bytes or throws rpcError(). A stop request
// cancels it (it then fails as cancelled).
//
// Calls go through gRPC's generic stub so that decoding stays ours: the generated callback
// stubs report a reply that fails to decode as success with a half-filled message.
class UnaryCall {
public:
    UnaryCall(std::shared_ptr<grpc::Channel> channel, const char* path, grpc::ByteBuffer request,
              std::optional<std::chrono::milliseconds> timeout, std::stop_token stop = {});

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    grpc::ByteBuffer await_resume();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The same call for a thread of the caller's own, never the UI thread nor one of gRPC's: blocks
// until the reply bytes come, or throws rpcError(). A stop request cancels the call.
grpc::ByteBuffer callUnaryBlocking(std::shared_ptr<grpc::Channel> channel, const char* path,
                                   grpc::ByteBuffer request,
                                   std::optional<std::chrono::milliseconds> timeout,
                                   std::stop_token stop);

template <typename Reply>
QCoro::Task<Reply> callUnary(std::shared_ptr<grpc::Channel> channel, const char* path,
                             grpc::ByteBuffer request,
                             std::optional<std::chrono::milliseconds> timeout, std::stop_token stop = {}) {
    const grpc::ByteBuffer bytes =
        co_await UnaryCall(std::move(channel), path, std::move(request), timeout, std::move(stop));
    Reply reply;
    decodeReply(bytes, reply);
    co_return reply;
}

} // namespace core_api::detail
