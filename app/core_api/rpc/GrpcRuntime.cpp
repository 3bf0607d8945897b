#include "GrpcRuntime.h"

#include <grpc/grpc.h>

#include <future>
#include <memory>
#include <thread>

namespace core_api {

void keepGrpcStarted() {
    static const bool started = [] {
        grpc_init();
        return true;
    }();
    (void)started;
}

GrpcRuntime::GrpcRuntime(std::chrono::milliseconds shutdownLimit) : m_shutdownLimit(shutdownLimit) {
    keepGrpcStarted();
}

// grpc_shutdown_blocking joins gRPC's own threads when nothing else holds gRPC, and returns at
// once otherwise (a channel or server that did not end in time). The join has no bound of its
// own, so it runs on a thread that is waited for at most the limit, then left to the exit.
GrpcRuntime::~GrpcRuntime() {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread shutdown([ended] {
        grpc_shutdown_blocking();
        ended->set_value();
    });
    if (done.wait_for(m_shutdownLimit) == std::future_status::ready)
        shutdown.join();
    else
        shutdown.detach();
}

} // namespace core_api
