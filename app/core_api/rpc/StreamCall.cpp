/*
 * Runs a server-streaming call as a bidirectional one on gRPC's generic stub: one request is
 * written, then replies are read one at a time. open() starts a StreamReactor, OnReadDone hands
 * over each reply and asks for the next, and OnDone reports the end. When onReply throws an
 * AppError, the error waits in m_failure while the call is cancelled, so that the end is still
 * reported from OnDone alone.
 */
#include "StreamCall.h"

#include "RpcError.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/client_callback.h>
#include <grpcpp/support/status.h>

#include <atomic>
#include <mutex>
#include <string>

namespace core_api::detail {

namespace {

// Keeps itself alive until gRPC reports the end (OnDone); the canceller handed out holds only
// a weak reference.
class StreamReactor final : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer> {
public:
    StreamReactor(std::string path, grpc::ByteBuffer request, StreamCall::OnReply onReply,
                  StreamCall::OnEnd onEnd)
        : m_path(std::move(path)),
          m_request(std::move(request)),
          m_onReply(std::move(onReply)),
          m_onEnd(std::move(onEnd)) {}

    void start(const std::shared_ptr<grpc::Channel>& channel, std::shared_ptr<StreamReactor> self) {
        // Set before StartCall, because OnDone, which moves m_self out, may run on a gRPC thread
        // before start() returns.
        m_self = std::move(self);
        grpc::GenericStub stub(channel);
        stub.PrepareBidiStreamingCall(&m_context, m_path, grpc::StubOptions(), this);
        // The write and the first read are queued here and begin with StartCall. StartWriteLast
        // also closes the sending side, so the server sees one message and then the end. Both
        // buffers are members because gRPC uses them after start() has returned.
        StartWriteLast(&m_request, grpc::WriteOptions());
        StartRead(&m_reply);
        StartCall();
    }

    void cancel() {
        // Raised before TryCancel, so that an OnDone triggered by the cancel already sees it and
        // does not report the CANCELLED status as an error.
        m_cancelled = true;
        m_context.TryCancel();
    }

    void OnReadDone(bool ok) override {
        if (!ok) return;  // the stream is over; OnDone follows
        if (m_cancelled) return;
        std::optional<engine::AppError> failure;
        try {
            m_onReply(m_reply);
        } catch (const engine::AppError& error) {
            failure = error;
        }
        if (failure) {
            {
                std::lock_guard lock(m_mutex);
                m_failure = std::move(failure);
            }
            // No new read is started; OnDone follows and finds m_failure.
            m_context.TryCancel();
            return;
        }
        // The single reply buffer is reused, so the next read may start only after onReply has
        // returned. This also keeps the replies in order.
        m_reply.Clear();
        StartRead(&m_reply);
    }

    void OnDone(const grpc::Status& status) override {
        std::optional<engine::AppError> failure;
        {
            std::lock_guard lock(m_mutex);
            failure = std::move(m_failure);
        }
        // A stored failure from onReply wins over the CANCELLED status that it caused itself.
        if (!failure && !status.ok() && !m_cancelled) failure = rpcError(status);
        m_onEnd(std::move(failure));
        // Destroyed on the UI thread: its context holds the channel, whose last reference
        // gRPC's own callback thread must never drop. Nothing of this object is used after.
        engine::postToUi([self = std::move(m_self)] {});
    }

private:
    std::string m_path;
    grpc::ClientContext m_context;
    grpc::ByteBuffer m_request;
    grpc::ByteBuffer m_reply;
    StreamCall::OnReply m_onReply;
    StreamCall::OnEnd m_onEnd;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::optional<engine::AppError> m_failure;
    std::shared_ptr<StreamReactor> m_self;
};

} // namespace

std::function<void()> StreamCall::open(std::shared_ptr<grpc::Channel> channel, const char* path,
                                       grpc::ByteBuffer request, OnReply onReply, OnEnd onEnd) {
    auto reactor = std::make_shared<StreamReactor>(path, std::move(request), std::move(onReply),
                                                   std::move(onEnd));
    reactor->start(channel, reactor);
    // Once the reactor is gone the lock() below gives null, so a late cancel does nothing.
    std::weak_ptr<StreamReactor> weak = reactor;
    return [weak] {
        if (auto alive = weak.lock()) alive->cancel();
    };
}

} // namespace core_api::detail
