#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <string>

namespace devcore {

// What the adapter is made with: the configuration's device section.
struct TunAdapterSettings {
    std::string name;   // "xtun"
    std::string cidr4;  // "172.23.27.1/24", may be empty
    std::string cidr6;  // "fc20::1/120", may be empty
    std::uint32_t mtu = 0;  // 0 keeps the kernel's default
};

// A TUN adapter owned by this process: it is not persistent, so the kernel removes it when the
// descriptor closes, at the end of the session and when the process dies, even by SIGKILL.
// Needs CAP_NET_ADMIN; every failure throws std::runtime_error with the step and the system's
// reason, and nothing stays made.
class TunAdapter {
public:
    explicit TunAdapter(const TunAdapterSettings& settings);

    int fd() const { return m_fd.get(); }
    const std::string& name() const { return m_name; }

private:
    FileDescriptor m_fd;
    std::string m_name;
};

} // namespace devcore
