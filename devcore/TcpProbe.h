#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devcore {

struct ProbeResult {
    int pingMs = 1;       // at least 1 on success, so that a success always reads as usable
    std::string peerIp;
};

// A TCP probe of host:port within the timeout; nothing when no address of host answers.
// Only loopback addresses are tried, and names other than localhost are not looked up: the
// development core stands in for a core in tests, and must send nothing off this machine.
class TcpProbe {
public:
    // An HTTP request, so that a plain loopback HTTP server answers it as a node would.
    static constexpr std::string_view probeLine = "HEAD / HTTP/1.0\r\n\r\n";

    // Done once the connection stands.
    static std::optional<ProbeResult> connect(const std::string& host, std::uint32_t port,
                                              std::chrono::milliseconds timeout);
    // Sends probeLine and waits for the first byte back, the ping counting up to that byte.
    // A peer that takes the connection but closes it or stays silent gives pingMs 0.
    static std::optional<ProbeResult> firstByte(const std::string& host, std::uint32_t port,
                                                std::chrono::milliseconds timeout);
};

} // namespace devcore
