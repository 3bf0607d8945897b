#pragma once

#include <string>

namespace engine::testing {

// Whether this process holds the network-admin right (CAP_NET_ADMIN) now. Root without it, a
// container's default, may still make network namespaces, but the kernel refuses it adapters,
// links and packet-filter tables in them.
bool hasNetworkAdminRight();

// The skip reason of a test that needs the right to make what it names.
std::string noNetworkAdminRightReason(const std::string& what);

} // namespace engine::testing
