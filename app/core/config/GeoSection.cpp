#include "GeoSection.h"

namespace core {

GeoSection buildGeoSection(ConfigRowReader& reader, const x::RouterConfig& router,
                           const std::optional<x::GreatDomainSetConfig>& internalProxySet, const x::DnsConfig& dns,
                           const FullGeoFilePaths& fullFiles) {
    SetCollector collector(reader, fullFiles);
    for (const x::RuleConfig& rule : router.rules()) collector.collectRule(rule);
    if (internalProxySet) collector.addGreatDomainSet(*internalProxySet);
    for (const x::DnsRuleConfig& rule : dns.dnsrules()) collector.collectDomainTags(rule.domaintags());
    return {collector.takeGeo(), collector.needsFullGeoFiles()};
}

} // namespace core
