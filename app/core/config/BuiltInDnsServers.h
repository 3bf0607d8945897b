#pragma once

#include "x/router.pb.h"

#include <optional>
#include <string_view>
#include <vector>

namespace core {

// The fake DNS pools: 198.18.0.0/15 and fc00::/18, each with 65535 entries. A new list each call.
std::vector<x::FakeDnsServer::PoolConfig> fakeDnsPools();

// The entry of a built-in DNS server ("Fake DNS Server", "Default Proxy DNS Server",
// "Default Direct DNS Server"); the fake one is enabled as fakeDns says. None for other names.
std::optional<x::DnsServerConfig> builtInDnsServer(std::string_view name, bool fakeDns);

// A stored server as the core gets it: a fake server's pools without a size get 65535, no pools
// at all get fakeDnsPools(), and an unset enabled flag follows fakeDns, as the built-in one does.
// Other kinds pass unchanged.
x::DnsServerConfig completedStoredDnsServer(x::DnsServerConfig server, bool fakeDns);

} // namespace core
