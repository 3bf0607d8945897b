#pragma once

#include <string>

namespace x {
class DnsConfig;
class GeoConfig;
class OutboundConfig;
class RouterConfig;
class SelectorsConfig;
}

namespace devcore {

// What the running configuration's names must refer to, checked as strictly as a real core
// would: rules name known outbounds, selectors and sets; DNS rules name known servers and sets.
struct References {
    const x::RouterConfig& router;
    const x::GeoConfig& geo;
    const x::SelectorsConfig& selectors;
    const x::OutboundConfig& outbound;
    const x::DnsConfig& dns;
};

// The first broken reference as a text, empty when all hold.
std::string checkReferences(const References& references);

} // namespace devcore
