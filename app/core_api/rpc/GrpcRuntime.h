#pragma once

#include <chrono>

namespace core_api {

// Channels come and go with the tunnel. When the last gRPC object of the process goes, gRPC shuts
// down on a thread of its own, and starting it again meanwhile aborts inside gRPC; so once started
// it stays up. Every channel factory call keeps it started; idempotent.
void keepGrpcStarted();

// Ends gRPC when the program ends: made first in main, it balances the start that
// keepGrpcStarted keeps, so once every channel and server is gone no gRPC thread outlives main.
// The end waits for gRPC's own threads at most shutdownLimit: one held by a call that never
// returns would hold it for good, and is left to the process's end. One per process.
class GrpcRuntime {
public:
    static constexpr std::chrono::seconds kShutdownLimit{1};

    explicit GrpcRuntime(std::chrono::milliseconds shutdownLimit = kShutdownLimit);
    ~GrpcRuntime();
    GrpcRuntime(const GrpcRuntime&) = delete;
    GrpcRuntime& operator=(const GrpcRuntime&) = delete;

private:
    std::chrono::milliseconds m_shutdownLimit;
};

} // namespace core_api
