#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devcore {

struct ProbeResult {
    int pingMs = 1;       // at least 1, so that a success always reads as usable
    std::string peerIp;
};

// A TCP connect to host:port within the timeout; nothing when no address of host answers.
// Only loopback addresses are tried, and names other than localhost are not looked up: the
// development core stands in for a core in tests, and must send nothing off this machine.
class TcpProbe {
public:
    static std::optional<ProbeResult> connect(const std::string& host, std::uint32_t port,
                                              std::chrono::milliseconds timeout);
};

} // namespace devcore
