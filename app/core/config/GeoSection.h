#pragma once

#include "SetCollector.h"

#include "x/router.pb.h"

#include <optional>

namespace core {

class ConfigRowReader;

struct GeoSection {
    x::GeoConfig geo;
    // Some set points at the full GeoSite or GeoIP file.
    bool needsFullGeoFiles = false;
};

// The sets named by the router rules (each rule's IP, domain and app tags in rule order), then
// "__internal_proxy__" for a built-in mode, then the domain sets of the DNS rules.
GeoSection buildGeoSection(ConfigRowReader& reader, const x::RouterConfig& router,
                           const std::optional<x::GreatDomainSetConfig>& internalProxySet, const x::DnsConfig& dns,
                           const FullGeoFilePaths& fullFiles);

} // namespace core
