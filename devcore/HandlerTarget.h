#pragma once

#include <cstdint>
#include <string>

namespace x {
class HandlerConfig;
}

namespace devcore {

// Where a node is reached: the outbound's own address, or a chain's first hop; the port is
// the single port, else the first port of the first range.
struct HandlerTarget {
    std::string tag;
    std::string address;
    std::uint32_t port = 0;

    static HandlerTarget of(const x::HandlerConfig& handler);
    std::string hostPort() const;
};

} // namespace devcore
