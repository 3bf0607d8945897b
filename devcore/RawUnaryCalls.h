#pragma once

#include "AsyncServing.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace grpc {
class ByteBuffer;
class ServerCompletionQueue;
class ServerContext;
class Status;
template <class W>
class ServerAsyncResponseWriter;
}

namespace devcore {

// One unary method served raw through the asynchronous API: its request and reply stay bytes,
// so the answer can write its reply itself. A single thread takes the events off the server's
// completion queue; each call is answered on a thread of its own, so a slow call neither holds
// the others nor keeps the queue from telling it that it was cancelled.
class RawUnaryCalls final : public AsyncServing {
public:
    using Writer = grpc::ServerAsyncResponseWriter<grpc::ByteBuffer>;
    // The generated Request<Method> of a service that marks the method raw.
    using Request = std::function<void(grpc::ServerContext& context, grpc::ByteBuffer& request, Writer& writer,
                                       grpc::ServerCompletionQueue& queue, void* tag)>;
    // cancelled turns true once the client cancels or its deadline passes. The answer may clear
    // the request once it has read it.
    using Answer = std::function<grpc::Status(grpc::ByteBuffer& request, grpc::ByteBuffer& reply,
                                              const std::function<bool()>& cancelled)>;

    RawUnaryCalls(Request request, Answer answer);
    RawUnaryCalls(const RawUnaryCalls&) = delete;
    RawUnaryCalls& operator=(const RawUnaryCalls&) = delete;
    ~RawUnaryCalls() override;

    void prepare(grpc::ServerBuilder& builder) override;
    void start() override;
    void stop() override;

private:
    struct Call;
    struct Event;

    void requestCall();
    void takeEvents();
    void handle(const Event& event, bool ok);
    void answer(Call& call);
    void forget(Call& call);

    Request m_request;
    Answer m_answer;
    std::unique_ptr<grpc::ServerCompletionQueue> m_queue;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_forgotten;
    std::map<const Call*, std::unique_ptr<Call>> m_calls;  // the one waiting to arrive among them
    std::jthread m_events;                                  // last: joined before the rest goes
};

} // namespace devcore
