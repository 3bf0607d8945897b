#include "RawUnaryCalls.h"

#include <grpcpp/completion_queue.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/server_context.h>
#include <grpcpp/support/async_unary_call.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

#include <atomic>
#include <exception>
#include <system_error>

namespace devcore {

// What a tag on the queue stands for.
struct RawUnaryCalls::Event {
    enum class Kind { arrived, ended, answered };
    Call& call;
    Kind kind;
};

struct RawUnaryCalls::Call {
    grpc::ServerContext context;
    grpc::ByteBuffer request;
    Writer writer{&context};
    Event arrived{*this, Event::Kind::arrived};
    Event ended{*this, Event::Kind::ended};
    Event answered{*this, Event::Kind::answered};
    std::atomic<bool> cancelled = false;
    // Only the events thread reads and writes these.
    bool hasEnded = false;
    bool wasAnswered = false;
    std::jthread answering;  // last: joined before the call goes
};

RawUnaryCalls::RawUnaryCalls(Request request, Answer answer)
    : m_request(std::move(request)), m_answer(std::move(answer)) {}

RawUnaryCalls::~RawUnaryCalls() {
    stop();
}

void RawUnaryCalls::prepare(grpc::ServerBuilder& builder) {
    // Not a listening queue: the server hands each listening queue a share of its connections
    // to poll, and with this thread among the pollers a geo fallback through the same server
    // peaked about 12 MB higher. The synchronous service's threads poll for it as they are.
    m_queue = builder.AddCompletionQueue(false);
}

void RawUnaryCalls::start() {
    requestCall();
    m_events = std::jthread([this] { takeEvents(); });
}

void RawUnaryCalls::stop() {
    if (!m_queue || m_stopped) return;
    m_stopped = true;
    if (m_events.joinable()) {
        // The server has shut down: the calls it cancelled end, and none arrives any more.
        std::unique_lock lock(m_mutex);
        m_forgotten.wait(lock, [this] { return m_calls.empty(); });
    }
    m_queue->Shutdown();
    if (m_events.joinable()) {
        m_events.join();
    } else {
        takeEvents();  // a queue never served is drained all the same
    }
    // The queue itself goes with this object, after the server: the server still refers to it
    // until it is destroyed.
}

void RawUnaryCalls::requestCall() {
    auto owned = std::make_unique<Call>();
    Call& call = *owned;
    // Asked before the call starts, or its end is never told.
    call.context.AsyncNotifyWhenDone(&call.ended);
    {
        std::lock_guard lock(m_mutex);
        m_calls.emplace(&call, std::move(owned));
    }
    m_request(call.context, call.request, call.writer, *m_queue, &call.arrived);
}

void RawUnaryCalls::takeEvents() {
    void* tag = nullptr;
    bool ok = false;
    while (m_queue->Next(&tag, &ok)) handle(*static_cast<const Event*>(tag), ok);
}

void RawUnaryCalls::handle(const Event& event, bool ok) {
    Call& call = event.call;
    switch (event.kind) {
    case Event::Kind::arrived:
        if (!ok) {
            // The server is shutting down: this call never started, so no end of it comes.
            forget(call);
            return;
        }
        requestCall();
        answer(call);
        return;
    case Event::Kind::ended:
        call.cancelled = call.context.IsCancelled();
        call.hasEnded = true;
        break;
    case Event::Kind::answered:
        call.wasAnswered = true;
        break;
    }
    if (call.hasEnded && call.wasAnswered) forget(call);
}

void RawUnaryCalls::answer(Call& call) {
    try {
        call.answering = std::jthread([this, &call] {
            grpc::ByteBuffer reply;
            grpc::Status status;
            try {
                status = m_answer(call.request, reply, [&call] { return call.cancelled.load(); });
            } catch (const std::exception& error) {
                status = grpc::Status(grpc::StatusCode::INTERNAL, error.what());
            }
            if (status.ok()) {
                call.writer.Finish(reply, status, &call.answered);
            } else {
                call.writer.FinishWithError(status, &call.answered);
            }
        });
    } catch (const std::system_error& error) {
        call.writer.FinishWithError(grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, error.what()),
                                    &call.answered);
    }
}

void RawUnaryCalls::forget(Call& call) {
    std::lock_guard lock(m_mutex);
    m_calls.erase(&call);  // joins its answering thread, which has given its answer
    if (m_calls.empty()) m_forgotten.notify_all();
}

} // namespace devcore
