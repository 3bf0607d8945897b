#pragma once

#include "x/handler.pb.h"

#include <optional>
#include <string>
#include <vector>

namespace devcore {

// One way a subscription can be fetched: directly, or through a SOCKS5 node, the one kind of
// node curl itself can go through. The proxy's name is resolved by the proxy (socks5h), as a
// node would resolve it.
struct FetchRoute {
    std::string name;   // the handler's tag, for the failure reason
    std::string proxy;  // empty: direct; else "socks5h://host:port"
    std::string user;
    std::string password;
};

// The route of a handler of the request, or none for a node the development core cannot go
// through (any protocol but direct and socks, or socks with TLS or a transport but plain TCP).
std::optional<FetchRoute> fetchRouteOf(const x::HandlerConfig& handler);

// The routes of the request's handlers, in its order.
std::vector<FetchRoute> fetchRoutesOf(const google::protobuf::RepeatedPtrField<x::HandlerConfig>& handlers);

} // namespace devcore
