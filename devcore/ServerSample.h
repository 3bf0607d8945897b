#pragma once

#include "x/api/api.pb.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devcore {

// The fixed command whose output parseServerReading reads: no part of it comes from a request.
extern const char* const serverReadingCommand;

// One reading of a server's counters, as its /proc files and df report them.
struct ServerReading {
    std::uint64_t cpuBusy = 0, cpuTotal = 0;         // clock ticks since boot
    std::uint64_t memoryTotal = 0, memoryUsed = 0;   // KiB
    std::uint64_t diskTotal = 0, diskUsed = 0;       // KiB, of the root file system
    std::uint64_t netIn = 0, netOut = 0;             // bytes since boot, all but loopback
};

// Throws std::runtime_error naming the part of the output it could not read.
ServerReading parseServerReading(const std::string& output);

// A sample from this reading and the one before it, taken elapsed earlier: CPU and network
// rates over that time, or, for the first reading, CPU since boot and no rate yet.
x::api::MonitorServerResponse serverSample(const ServerReading& now,
                                           const std::optional<ServerReading>& before,
                                           std::chrono::milliseconds elapsed);

} // namespace devcore
