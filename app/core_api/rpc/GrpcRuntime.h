#pragma once

namespace core_api {

// Channels come and go with the tunnel. When the last gRPC object of the process goes, gRPC shuts
// down on a thread of its own, and starting it again meanwhile aborts inside gRPC; so once started
// it stays up. Every channel factory call keeps it started; idempotent.
void keepGrpcStarted();

// Ends gRPC when the program ends: made first in main, it balances the start that
// keepGrpcStarted keeps, so once every channel and server is gone no gRPC thread outlives main.
// One per process.
class GrpcRuntime {
public:
    GrpcRuntime();
    ~GrpcRuntime();
    GrpcRuntime(const GrpcRuntime&) = delete;
    GrpcRuntime& operator=(const GrpcRuntime&) = delete;
};

} // namespace core_api
