/*
 * Performs a unary call on raw bytes in two forms. UnaryCall is awaitable: its constructor fills a
 * shared State, await_suspend starts the call, the completion posts the resumption to the UI
 * thread, and await_resume returns the reply or throws. callUnaryBlocking instead parks the
 * calling thread on a condition variable until the completion signals. In both, a stop request
 * only asks gRPC to cancel; the wait still ends through the completion.
 */
#include "UnaryCall.h"

#include "Executor.h"
#include "RpcError.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/status.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace core_api::detail {

// Shared by the awaiting coroutine and gRPC's completion, which runs on a gRPC thread.
struct UnaryCall::State {
    std::shared_ptr<grpc::Channel> channel;
    std::string path;
    grpc::ClientContext context;
    grpc::ByteBuffer request;
    grpc::ByteBuffer reply;
    grpc::Status status;
    std::coroutine_handle<> waiter;
    std::stop_token stop;
    // Set once the call runs; TryCancel is safe from any thread and after the end.
    std::optional<std::stop_callback<std::function<void()>>> cancel;
};

UnaryCall::UnaryCall(std::shared_ptr<grpc::Channel> channel, const char* path,
                     grpc::ByteBuffer request, std::optional<std::chrono::milliseconds> timeout,
                     std::stop_token stop)
    : m_state(std::make_shared<State>()) {
    m_state->stop = std::move(stop);
    m_state->channel = std::move(channel);
    m_state->path = path;
    m_state->request = std::move(request);
    // The deadline is a point in time counted from construction, not from the await: with a
    // timeout of 5000 ms, awaiting 2 seconds later leaves 3 seconds. Without a timeout no deadline
    // is set.
    if (timeout) m_state->context.set_deadline(std::chrono::system_clock::now() + *timeout);
}

void UnaryCall::await_suspend(std::coroutine_handle<> waiter) {
    // Stored before the call starts, as the completion may have posted the resumption by the time
    // stub.UnaryCall returns.
    m_state->waiter = waiter;
    grpc::GenericStub stub(m_state->channel);
    stub.UnaryCall(&m_state->context, m_state->path, grpc::StubOptions(), &m_state->request,
                   &m_state->reply, [state = m_state](grpc::Status status) mutable {
                       state->status = std::move(status);
                       // The state goes over whole: its context holds the channel, whose last
                       // reference gRPC's own callback thread must never drop.
                       engine::postToUi([state = std::move(state)] { state->waiter.resume(); });
                   });
    if (m_state->stop.stop_possible()) {
        grpc::ClientContext* context = &m_state->context;
        // If a stop was already requested, emplace runs the callback at once and cancels the call
        // just started. The raw pointer avoids State owning itself; it stays valid because cancel
        // is declared after context, so it is destroyed first, and its destructor waits for a
        // callback running on another thread.
        m_state->cancel.emplace(m_state->stop, std::function<void()>([context] { context->TryCancel(); }));
    }
}

grpc::ByteBuffer UnaryCall::await_resume() {
    if (!m_state->status.ok()) throw rpcError(m_state->status);
    return std::move(m_state->reply);
}

grpc::ByteBuffer callUnaryBlocking(std::shared_ptr<grpc::Channel> channel, const char* path,
                                   grpc::ByteBuffer request,
                                   std::optional<std::chrono::milliseconds> timeout,
                                   std::stop_token stop) {
    // Shared with the completion, which may still be returning when this thread wakes.
    struct Done {
        std::mutex mutex;
        std::condition_variable ready;
        bool isDone = false;
        grpc::Status status;
    };
    const auto done = std::make_shared<Done>();
    // The context, request and reply can live on this stack because the function does not return
    // before the completion has set isDone, even after a stop.
    grpc::ClientContext context;
    if (timeout) context.set_deadline(std::chrono::system_clock::now() + *timeout);
    grpc::ByteBuffer reply;
    grpc::GenericStub stub(std::move(channel));
    stub.UnaryCall(&context, path, grpc::StubOptions(), &request, &reply, [done](grpc::Status status) {
        const std::lock_guard lock(done->mutex);
        done->status = std::move(status);
        done->isDone = true;
        done->ready.notify_one();
    });
    {
        // Leaving this block unregisters the callback and waits for one still running, so it
        // cannot touch context after the function returns.
        const std::stop_callback cancel(stop, [&context] { context.TryCancel(); });
        std::unique_lock lock(done->mutex);
        // The predicate covers a completion that came before the wait as well as spurious wakeups.
        done->ready.wait(lock, [&] { return done->isDone; });
    }
    if (!done->status.ok()) throw rpcError(done->status);
    return reply;
}

} // namespace core_api::detail
