#include "GrpcRuntime.h"

#include <grpc/grpc.h>

namespace core_api {

void keepGrpcStarted() {
    static const bool started = [] {
        grpc_init();
        return true;
    }();
    (void)started;
}

GrpcRuntime::GrpcRuntime() { keepGrpcStarted(); }

// Blocks until gRPC's own threads have ended, when nothing else holds gRPC; returns at once
// otherwise (a channel or server that did not end in time), leaving those threads to the exit.
GrpcRuntime::~GrpcRuntime() { grpc_shutdown_blocking(); }

} // namespace core_api
