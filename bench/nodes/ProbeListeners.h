#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

// Loopback TCP listeners standing in for nodes under a first-byte probe: the answering ones reply
// to what they are sent after a delay of their own, from 1 ms up to the longest; the silent ones
// take the connection and never write. Served on a thread of their own, so the event loop being
// measured does not pace them.
class ProbeListeners {
public:
    ProbeListeners(int answering, int silent, std::chrono::milliseconds longestDelay);
    ~ProbeListeners();
    ProbeListeners(const ProbeListeners&) = delete;
    ProbeListeners& operator=(const ProbeListeners&) = delete;

    // The answering listeners' ports, then the silent ones'.
    const std::vector<std::uint16_t>& ports() const;

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

} // namespace bench
