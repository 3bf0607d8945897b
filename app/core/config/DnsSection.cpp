#include "DnsSection.h"

#include "BuiltInDnsServers.h"
#include "BuiltInNames.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "RowQueries.h"

#include <algorithm>

namespace core {

namespace {

void addBuiltInModeDns(x::DnsConfig& dns, bool fakeDns) {
    for (const char* name : {names::kFakeDnsServer, names::kDefaultProxyDnsServer, names::kDefaultDirectDnsServer})
        *dns.add_dnsservers() = *builtInDnsServer(name, fakeDns);

    auto* fake = dns.add_dnsrules();
    fake->add_domaintags(names::kInternalProxySet);
    fake->add_includedtypes(x::DnsType_A);
    fake->add_includedtypes(x::DnsType_AAAA);
    fake->set_fakeenabled(true);
    fake->set_dnsservername(names::kFakeDnsServer);

    auto* proxy = dns.add_dnsrules();
    proxy->add_domaintags(names::kInternalProxySet);
    proxy->set_dnsservername(names::kDefaultProxyDnsServer);

    dns.add_dnsrules()->set_dnsservername(names::kDefaultDirectDnsServer);
}

bool hasServer(const x::DnsConfig& dns, const std::string& name) {
    return std::any_of(dns.dnsservers().begin(), dns.dnsservers().end(),
                       [&](const x::DnsServerConfig& server) { return server.name() == name; });
}

void addCustomModeDns(x::DnsConfig& dns, ConfigRowReader& reader, const QString& modeName, bool fakeDns) {
    std::optional<x::DnsRules> found = querySingleOrNull(reader.customRouteModeDnsRules(modeName));
    if (!found) throw MissingRouteModeException(modeName);
    x::DnsRules& rules = *found;
    *dns.mutable_dnsrules() = std::move(*rules.mutable_rules());
    for (const x::DnsRuleConfig& rule : dns.dnsrules()) {
        const std::string& name = rule.dnsservername();
        if (hasServer(dns, name)) continue;
        if (auto builtIn = builtInDnsServer(name, fakeDns)) {
            *dns.add_dnsservers() = std::move(*builtIn);
            continue;
        }
        const QString qName = QString::fromStdString(name);
        auto stored = querySingleOrNull(reader.dnsServers(qName));
        if (!stored) throw CoreConfigException(QStringLiteral("DNS server %1 not found").arg(qName));
        *dns.add_dnsservers() = completedStoredDnsServer(std::move(*stored), fakeDns);
    }
}

} // namespace

x::DnsConfig buildDnsSection(ConfigRowReader& reader, const DnsInputs& inputs) {
    x::DnsConfig dns;
    if (inputs.inboundMode == settings::InboundMode::tun) {
        if (const auto* name = std::get_if<QString>(&inputs.mode)) {
            addCustomModeDns(dns, reader, *name, inputs.fakeDns);
        } else {
            addBuiltInModeDns(dns, inputs.fakeDns);
        }
    }
    reader.appendDnsRecords(*dns.mutable_records());
    return dns;
}

} // namespace core
