#include "NetworkAdminRight.h"

#include <linux/capability.h>

#include <cstdint>
#include <fstream>

namespace engine::testing {

bool hasNetworkAdminRight() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("CapEff:")) continue;
        const std::uint64_t effective = std::stoull(line.substr(7), nullptr, 16);
        return (effective & (std::uint64_t{1} << CAP_NET_ADMIN)) != 0;
    }
    return false;
}

std::string noNetworkAdminRightReason(const std::string& what) {
    return "needs the network-admin right (CAP_NET_ADMIN) to make " + what +
           ": this run is root without it, as in a container by default";
}

} // namespace engine::testing
