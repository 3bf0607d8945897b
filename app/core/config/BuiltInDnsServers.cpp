/*
 * Supplies the configuration of the built-in DNS servers and fills the gaps in stored fake DNS
 * entries. Both paths take their pools from fakeDnsPools(), so a stored fake server without pools
 * ends up with the same ranges as the built-in one.
 */
#include "BuiltInDnsServers.h"

#include "BuiltInNames.h"

namespace core {

namespace {

constexpr std::uint32_t kFakeDnsLruSize = 65535;

x::FakeDnsServer::PoolConfig pool(const char* cidr) {
    x::FakeDnsServer::PoolConfig config;
    config.set_cidr(cidr);
    config.set_lrusize(kFakeDnsLruSize);
    return config;
}

x::DnsServerConfig plainServer(const char* name, std::initializer_list<const char*> addresses, bool useDefaultDns) {
    x::DnsServerConfig server;
    server.set_name(name);
    auto* plain = server.mutable_plaindnsserver();
    for (const char* address : addresses) plain->add_addresses(address);
    if (useDefaultDns) plain->set_usedefaultdns(true);
    return server;
}

} // namespace

std::vector<x::FakeDnsServer::PoolConfig> fakeDnsPools() {
    return {pool("198.18.0.0/15"), pool("fc00::/18")};
}

std::optional<x::DnsServerConfig> builtInDnsServer(std::string_view name, bool fakeDns) {
    if (name == names::kFakeDnsServer) {
        x::DnsServerConfig server;
        server.set_name(names::kFakeDnsServer);
        auto* fake = server.mutable_fakednsserver();
        for (auto& config : fakeDnsPools()) *fake->add_poolconfigs() = std::move(config);
        fake->set_enabled(fakeDns);
        return server;
    }
    if (name == names::kDefaultProxyDnsServer)
        return plainServer(names::kDefaultProxyDnsServer, {"1.1.1.1:53", "8.8.8.8:53"}, false);
    if (name == names::kDefaultDirectDnsServer)
        return plainServer(names::kDefaultDirectDnsServer, {"223.5.5.5:53", "1.1.1.1:53"}, true);
    return std::nullopt;
}

x::DnsServerConfig completedStoredDnsServer(x::DnsServerConfig server, bool fakeDns) {
    // This check comes first because mutable_fakednsserver() would create a fake server in an
    // entry of another kind.
    if (!server.has_fakednsserver()) return server;
    auto* fake = server.mutable_fakednsserver();
    if (fake->poolconfigs_size() == 0) {
        for (auto& config : fakeDnsPools()) *fake->add_poolconfigs() = std::move(config);
    }
    for (auto& config : *fake->mutable_poolconfigs()) {
        if (config.lrusize() == 0) config.set_lrusize(kFakeDnsLruSize);
    }
    // Only a stored true stands by itself: it stays true when fakeDns is false, while a stored
    // false becomes true when fakeDns is true.
    if (!fake->enabled()) fake->set_enabled(fakeDns);
    return server;
}

} // namespace core
