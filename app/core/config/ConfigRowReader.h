#pragma once

#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace core {

struct CustomRouteModeRow {
    x::RouterConfig routerConfig;
    x::DnsRules dnsRules;
};

struct AtomicDomainSetRow {
    std::optional<x::GeositeConfig> geosite;
    bool useBloomFilter = false;
};

struct GreatDomainSetRow {
    QString name;
    x::GreatDomainSetConfig set;
};

struct AtomicIpSetRow {
    bool inverse = false;
    std::optional<x::GeoIPConfig> geoip;
};

// The reads of one configuration build, on the database worker's connection. Lookups by name
// return every matching row so that callers decide what one, none or several mean; rows come in
// the table's order. Stored messages are parsed with the size and depth limits of core_api.
class ConfigRowReader {
public:
    explicit ConfigRowReader(db::Connection& connection) : m_connection(connection) {}

    std::vector<CustomRouteModeRow> customRouteModes(const QString& name);
    // The same rows with only their DNS rules read.
    std::vector<x::DnsRules> customRouteModeDnsRules(const QString& name);
    std::vector<x::DnsServerConfig> dnsServers(const QString& name);
    void appendDnsRecords(google::protobuf::RepeatedPtrField<x::Record>& records);

    std::vector<x::GreatIPSetConfig> greatIpSets(const QString& name);
    std::vector<AtomicIpSetRow> atomicIpSets(const QString& name);
    void appendCidrs(const QString& setName, google::protobuf::RepeatedPtrField<x::common::geo::CIDR>& cidrs);

    std::vector<AtomicDomainSetRow> atomicDomainSets(const QString& name);
    void appendDomains(const QString& setName, google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains);
    // Rows whose name or opposite name is the text.
    std::vector<GreatDomainSetRow> greatDomainSets(const QString& nameOrOppositeName);

    void appendAppIds(const QString& setName, google::protobuf::RepeatedPtrField<x::AppId>& appIds);

    std::vector<x::SelectorConfig> selectors(const QString& name);
    std::vector<std::int64_t> selectorHandlerIds(const QString& selectorName);
    std::vector<QString> selectorGroupNames(const QString& selectorName);
    std::vector<std::int64_t> selectorSubscriptionIds(const QString& selectorName);

    // The stored configuration of the node with that id, or none when no such row exists.
    std::optional<x::HandlerConfig> node(std::int64_t id);
    bool nodeExists(std::int64_t id);

private:
    db::Connection& m_connection;
};

} // namespace core
