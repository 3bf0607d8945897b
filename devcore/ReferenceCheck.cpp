/*
 * Finds the first name in the routing and DNS rules that the rest of the configuration does not
 * define. It first gathers the defined names into one set per kind, then checks the router's rules
 * in order and the DNS rules after them, returning at the first miss. The text returned names the
 * rule and the unknown name.
 */
#include "ReferenceCheck.h"

#include "x/config.pb.h"

#include <set>

namespace devcore {
namespace {

struct Names {
    // These two outbounds are known without being configured, so rules may name them.
    std::set<std::string> outbounds{"direct", "dns"};
    std::set<std::string> selectors;
    std::set<std::string> domainSets;
    std::set<std::string> ipSets;
    std::set<std::string> appSets;
    std::set<std::string> dnsServers;
};

// A great set can be referred to by its opposite name as well, so both are registered when that
// one is given.
template <typename GreatSet>
void addGreat(std::set<std::string>& names, const GreatSet& set) {
    names.insert(set.name());
    if (!set.oppositename().empty()) names.insert(set.oppositename());
}

Names collect(const References& references) {
    Names names;
    const auto& outbound = references.outbound;
    for (const auto& handler : outbound.outboundhandlers()) names.outbounds.insert(handler.tag());
    for (const auto& chain : outbound.chainhandlers()) names.outbounds.insert(chain.tag());
    // An entry here is either a chain or a single outbound, and the tag must be read from the one
    // it holds.
    for (const auto& handler : outbound.handlers())
        names.outbounds.insert(handler.has_chain() ? handler.chain().tag() : handler.outbound().tag());
    for (const auto& selector : references.selectors.selectors()) names.selectors.insert(selector.tag());
    const auto& geo = references.geo;
    for (const auto& set : geo.greatdomainsets()) addGreat(names.domainSets, set);
    for (const auto& set : geo.atomicdomainsets()) names.domainSets.insert(set.name());
    for (const auto& set : geo.greatipsets()) addGreat(names.ipSets, set);
    for (const auto& set : geo.atomicipsets()) names.ipSets.insert(set.name());
    for (const auto& set : geo.appsets()) names.appSets.insert(set.name());
    for (const auto& server : references.dns.dnsservers()) names.dnsServers.insert(server.name());
    return names;
}

template <typename List>
std::string firstUnknown(const List& list, const std::set<std::string>& known) {
    // Stops at the first miss, in the list's own order; an empty list gives an empty string.
    for (const std::string& name : list)
        if (!known.contains(name)) return name;
    return {};
}

// An unnamed rule is told by its position from 0, with named rules counted too: an unnamed third
// rule is "rule 2".
std::string ruleName(const x::RuleConfig& rule, int index) {
    return rule.rulename().empty() ? "rule " + std::to_string(index) : "rule \"" + rule.rulename() + "\"";
}

} // namespace

std::string checkReferences(const References& references) {
    const Names names = collect(references);
    int index = 0;
    for (const auto& rule : references.router.rules()) {
        const std::string rulePrefix = ruleName(rule, index++) + ": ";
        // An empty outbound or selector tag means the rule names none, so it is skipped rather
        // than looked up.
        if (!rule.outboundtag().empty() && !names.outbounds.contains(rule.outboundtag()))
            return rulePrefix + "unknown outbound " + rule.outboundtag();
        if (!rule.selectortag().empty() && !names.selectors.contains(rule.selectortag()))
            return rulePrefix + "unknown selector " + rule.selectortag();
        if (auto name = firstUnknown(rule.domaintags(), names.domainSets); !name.empty())
            return rulePrefix + "unknown domain set " + name;
        if (auto name = firstUnknown(rule.dstiptags(), names.ipSets); !name.empty())
            return rulePrefix + "unknown IP set " + name;
        // Source and destination tags draw on the same IP sets.
        if (auto name = firstUnknown(rule.srciptags(), names.ipSets); !name.empty())
            return rulePrefix + "unknown IP set " + name;
        if (auto name = firstUnknown(rule.apptags(), names.appSets); !name.empty())
            return rulePrefix + "unknown app set " + name;
    }
    // DNS rules are numbered from 0 again, apart from the router's.
    index = 0;
    for (const auto& rule : references.dns.dnsrules()) {
        const std::string rulePrefix = "dns rule " + std::to_string(index++) + ": ";
        // Unlike the router's tags, an empty server name is looked up like any other.
        if (!names.dnsServers.contains(rule.dnsservername()))
            return rulePrefix + "unknown DNS server " + rule.dnsservername();
        if (auto name = firstUnknown(rule.domaintags(), names.domainSets); !name.empty())
            return rulePrefix + "unknown domain set " + name;
    }
    return {};
}

} // namespace devcore
