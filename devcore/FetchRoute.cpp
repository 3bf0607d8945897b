/*
 * Turns outbound handlers into routes for fetching a URL, either directly or through a SOCKS
 * proxy. Handlers that fit neither form give no route, and the list version leaves them out while
 * keeping the order of the rest.
 */
#include "FetchRoute.h"

#include "x/proxy/proxy.pb.h"

namespace devcore {
namespace {

// An IPv6 address needs brackets to keep its colons apart from the port: "::1" with port 1080
// becomes "[::1]:1080".
std::string hostForUrl(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A single port wins over ranges; with port 0 and a first range from 2000, the result is 2000.
std::uint32_t firstPort(const x::OutboundHandlerConfig& node) {
    if (node.port() != 0 || node.ports_size() == 0) return node.port();
    return node.ports(0).from();
}

} // namespace

std::optional<FetchRoute> fetchRouteOf(const x::HandlerConfig& handler) {
    if (!handler.has_outbound()) return std::nullopt;
    const x::OutboundHandlerConfig& node = handler.outbound();
    // An empty proxy marks the direct route.
    if (node.protocol().Is<x::proxy::FreedomConfig>())
        return FetchRoute{.name = node.tag(), .proxy = {}, .user = {}, .password = {}};
    x::proxy::SocksClientConfig socks;
    if (!node.protocol().UnpackTo(&socks)) return std::nullopt;
    const auto& transport = node.transport();
    const bool plainTcp = transport.protocol_case() == x::TransportConfig::PROTOCOL_NOT_SET ||
                          transport.protocol_case() == x::TransportConfig::kTcp;
    const std::uint32_t port = firstPort(node);
    if (!plainTcp || transport.security_case() != x::TransportConfig::SECURITY_NOT_SET || node.address().empty() ||
        port == 0 || port > 65535)
        return std::nullopt;
    // With socks5h the proxy resolves the host names, not this machine.
    return FetchRoute{.name = node.tag(),
                      .proxy = "socks5h://" + hostForUrl(node.address()) + ":" + std::to_string(port),
                      .user = socks.name(),
                      .password = socks.password()};
}

std::vector<FetchRoute> fetchRoutesOf(const google::protobuf::RepeatedPtrField<x::HandlerConfig>& handlers) {
    std::vector<FetchRoute> routes;
    for (const auto& handler : handlers)
        if (auto route = fetchRouteOf(handler)) routes.push_back(std::move(*route));
    return routes;
}

} // namespace devcore
