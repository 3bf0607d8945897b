#pragma once

namespace grpc {
class ServerBuilder;
}

namespace devcore {

// Calls a server serves through gRPC's asynchronous API beside its synchronous services. The
// server prepares it on its builder, starts it once running, and stops it after its own
// shutdown but before it goes, as gRPC requires of a server's completion queues. The queues
// themselves are destroyed only after the server, which refers to them until it goes.
class AsyncServing {
public:
    virtual ~AsyncServing() = default;

    virtual void prepare(grpc::ServerBuilder& builder) = 0;
    virtual void start() = 0;
    // Returns once every call has ended and the queue is drained. Idempotent.
    virtual void stop() = 0;
};

} // namespace devcore
