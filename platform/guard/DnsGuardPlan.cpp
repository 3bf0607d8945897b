/*
 * Describes the guard as plain values and touches no system state, so equal inputs give equal
 * plans that can be compared field by field. The sublayer and both filters refer to the provider
 * and sublayer by the same key constants.
 */
#include "guard/DnsGuardPlan.h"

namespace platform::guard {

DnsGuardObjects dnsGuardObjects() {
    DnsGuardObjects objects;
    objects.session.displayName = "X Disable Default DNS Provider Session";
    objects.provider = ProviderSpec{kDnsGuardProviderKey, "X Disable Default DNS Provider"};
    objects.sublayer = SublayerSpec{kDnsGuardSublayerKey, "X Disable Default DNS Sublayer", kDnsGuardProviderKey, 0};
    return objects;
}

std::vector<FilterSpec> dnsGuardFilters(const std::vector<std::uint8_t>& ownAppId, std::uint32_t interfaceIndex) {
    FilterSpec filter;
    filter.displayName = "ombrix block default dns nameserver";
    filter.description = filter.displayName;
    filter.providerKey = kDnsGuardProviderKey;
    filter.sublayerKey = kDnsGuardSublayerKey;
    // The explicit 16-bit type selects the port alternative of ConditionValue; a plain 53 would
    // not name one clearly.
    filter.conditions = {
        {ConditionField::IpRemotePort, MatchType::Equal, std::uint16_t{53}},
        {ConditionField::AleAppId, MatchType::NotEqual, ownAppId},
        {ConditionField::LocalInterfaceIndex, MatchType::NotEqual, interfaceIndex},
        {ConditionField::Flags, MatchType::FlagsNoneSet, kConditionFlagIsLoopback},
    };
    // The copy differs in its layer alone; the first filter keeps the default IPv4 layer.
    FilterSpec v6 = filter;
    v6.layer = FilterLayer::AleAuthConnectV6;
    return {filter, v6};
}

DnsGuardPlan makeDnsGuardPlan(const std::vector<std::uint8_t>& ownAppId, std::uint32_t interfaceIndex) {
    return DnsGuardPlan{dnsGuardObjects(), dnsGuardFilters(ownAppId, interfaceIndex)};
}

} // namespace platform::guard
