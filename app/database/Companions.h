#pragma once

#include "ColumnValue.h"
#include "Rows.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <tuple>

namespace db {

// Partial rows for inserts, updates and upserts: every field present or absent, in column order.
// The plain form is aggregate initialisation ({.name = Value(...)}); insert() takes the fields an
// insert must give. Tables keyed by something other than one integer column also carry rowid.

template <typename T>
using Field = ColumnValue<T>;
template <typename T>
using NullableField = ColumnValue<std::optional<T>>;

#define DB_COMPANION(Class) QString toString() const

struct SubscriptionsCompanion {
    Field<std::int64_t> id{};
    Field<QString> name{};
    Field<QString> link{};
    NullableField<double> remainingData{};
    NullableField<std::int64_t> endTime{};
    Field<QString> website{};
    Field<QString> description{};
    Field<std::int64_t> lastUpdate{};
    Field<std::int64_t> lastSuccessUpdate{};

    static SubscriptionsCompanion insert(QString name, QString link, std::int64_t lastUpdate,
                                         std::int64_t lastSuccessUpdate);
    auto fields() const {
        return std::tie(id, name, link, remainingData, endTime, website, description, lastUpdate, lastSuccessUpdate);
    }
    DB_COMPANION(SubscriptionsCompanion);
};

struct OutboundHandlersCompanion {
    Field<std::int64_t> id{};
    Field<bool> selected{};
    Field<QString> countryCode{};
    Field<QString> sni{};
    Field<double> speed{};
    Field<std::int64_t> speedTestTime{};
    Field<std::int64_t> ping{};
    Field<std::int64_t> pingTestTime{};
    Field<std::int64_t> ok{};
    Field<QString> serverIp{};
    Field<x::HandlerConfig> config{};
    Field<std::int64_t> support6{};
    Field<std::int64_t> support6TestTime{};
    NullableField<std::int64_t> subId{};

    static OutboundHandlersCompanion insert(x::HandlerConfig config);
    auto fields() const {
        return std::tie(id, selected, countryCode, sni, speed, speedTestTime, ping, pingTestTime, ok, serverIp, config,
                        support6, support6TestTime, subId);
    }
    DB_COMPANION(OutboundHandlersCompanion);
};

// The stored fields of a node with its sni from config; id, test times and IPv6 results absent,
// so an update by id leaves them as they are and an insert gets a fresh id.
OutboundHandlersCompanion outboundHandlerToCompanion(const OutboundHandler& handler);
// The same, taking the configuration over instead of copying it.
OutboundHandlersCompanion outboundHandlerToCompanion(OutboundHandler&& handler);

struct OutboundHandlerGroupsCompanion {
    Field<QString> name{};
    Field<std::int64_t> rowid{};
    static OutboundHandlerGroupsCompanion insert(QString name);
    auto fields() const { return std::tie(name, rowid); }
    DB_COMPANION(OutboundHandlerGroupsCompanion);
};

struct OutboundHandlerGroupRelationsCompanion {
    Field<QString> groupName{};
    Field<std::int64_t> handlerId{};
    Field<std::int64_t> rowid{};
    static OutboundHandlerGroupRelationsCompanion insert(QString groupName, std::int64_t handlerId);
    auto fields() const { return std::tie(groupName, handlerId, rowid); }
    DB_COMPANION(OutboundHandlerGroupRelationsCompanion);
};

struct AtomicDomainSetsCompanion {
    Field<QString> name{};
    NullableField<x::GeositeConfig> geositeConfig{};
    Field<bool> useBloomFilter{};
    Field<std::int64_t> rowid{};
    static AtomicDomainSetsCompanion insert(QString name);
    auto fields() const { return std::tie(name, geositeConfig, useBloomFilter, rowid); }
    DB_COMPANION(AtomicDomainSetsCompanion);
};

struct GeoDomainsCompanion {
    Field<std::int64_t> id{};
    Field<x::common::geo::Domain> geoDomain{};
    Field<QString> domainSetName{};
    static GeoDomainsCompanion insert(x::common::geo::Domain geoDomain, QString domainSetName);
    auto fields() const { return std::tie(id, geoDomain, domainSetName); }
    DB_COMPANION(GeoDomainsCompanion);
};

struct GreatDomainSetsCompanion {
    Field<QString> name{};
    NullableField<QString> oppositeName{};
    Field<x::GreatDomainSetConfig> set{};
    Field<std::int64_t> rowid{};
    static GreatDomainSetsCompanion insert(QString name, x::GreatDomainSetConfig set);
    auto fields() const { return std::tie(name, oppositeName, set, rowid); }
    DB_COMPANION(GreatDomainSetsCompanion);
};

struct AtomicIpSetsCompanion {
    Field<QString> name{};
    Field<bool> inverse{};
    NullableField<x::GeoIPConfig> geoIpConfig{};
    Field<std::int64_t> rowid{};
    static AtomicIpSetsCompanion insert(QString name);
    auto fields() const { return std::tie(name, inverse, geoIpConfig, rowid); }
    DB_COMPANION(AtomicIpSetsCompanion);
};

struct GreatIpSetsCompanion {
    Field<QString> name{};
    Field<x::GreatIPSetConfig> greatIpSetConfig{};
    Field<std::int64_t> rowid{};
    static GreatIpSetsCompanion insert(QString name, x::GreatIPSetConfig greatIpSetConfig);
    auto fields() const { return std::tie(name, greatIpSetConfig, rowid); }
    DB_COMPANION(GreatIpSetsCompanion);
};

struct AppSetsCompanion {
    Field<QString> name{};
    Field<std::int64_t> rowid{};
    static AppSetsCompanion insert(QString name);
    auto fields() const { return std::tie(name, rowid); }
    DB_COMPANION(AppSetsCompanion);
};

struct AppsCompanion {
    Field<std::int64_t> id{};
    Field<QString> appSetName{};
    Field<x::AppId> appId{};
    NullableField<QByteArray> icon{};
    static AppsCompanion insert(QString appSetName, x::AppId appId);
    auto fields() const { return std::tie(id, appSetName, appId, icon); }
    DB_COMPANION(AppsCompanion);
};

struct CidrsCompanion {
    Field<std::int64_t> id{};
    Field<QString> ipSetName{};
    Field<x::common::geo::CIDR> cidr{};
    static CidrsCompanion insert(QString ipSetName, x::common::geo::CIDR cidr);
    auto fields() const { return std::tie(id, ipSetName, cidr); }
    DB_COMPANION(CidrsCompanion);
};

struct SshServersCompanion {
    Field<std::int64_t> id{};
    Field<QString> name{};
    Field<QString> address{};
    Field<QString> storageKey{};
    NullableField<QString> country{};
    Field<AuthMethod> authMethod{};
    static SshServersCompanion insert(QString name, QString address, QString storageKey, AuthMethod authMethod);
    auto fields() const { return std::tie(id, name, address, storageKey, country, authMethod); }
    DB_COMPANION(SshServersCompanion);
};

struct CommonSshKeysCompanion {
    Field<std::int64_t> id{};
    Field<QString> name{};
    NullableField<QString> remark{};
    static CommonSshKeysCompanion insert(QString name);
    auto fields() const { return std::tie(id, name, remark); }
    DB_COMPANION(CommonSshKeysCompanion);
};

struct CustomRouteModesCompanion {
    Field<std::int64_t> id{};
    Field<QString> name{};
    Field<x::RouterConfig> routerConfig{};
    Field<x::DnsRules> dnsRules{};
    static CustomRouteModesCompanion insert(QString name, x::RouterConfig routerConfig);
    auto fields() const { return std::tie(id, name, routerConfig, dnsRules); }
    DB_COMPANION(CustomRouteModesCompanion);
};

struct HandlerSelectorsCompanion {
    Field<QString> name{};
    Field<x::SelectorConfig> config{};
    Field<std::int64_t> rowid{};
    static HandlerSelectorsCompanion insert(QString name, x::SelectorConfig config);
    auto fields() const { return std::tie(name, config, rowid); }
    DB_COMPANION(HandlerSelectorsCompanion);
};

struct SelectorHandlerRelationsCompanion {
    Field<QString> selectorName{};
    Field<std::int64_t> handlerId{};
    Field<std::int64_t> rowid{};
    static SelectorHandlerRelationsCompanion insert(QString selectorName, std::int64_t handlerId);
    auto fields() const { return std::tie(selectorName, handlerId, rowid); }
    DB_COMPANION(SelectorHandlerRelationsCompanion);
};

struct SelectorHandlerGroupRelationsCompanion {
    Field<QString> selectorName{};
    Field<QString> groupName{};
    Field<std::int64_t> rowid{};
    static SelectorHandlerGroupRelationsCompanion insert(QString selectorName, QString groupName);
    auto fields() const { return std::tie(selectorName, groupName, rowid); }
    DB_COMPANION(SelectorHandlerGroupRelationsCompanion);
};

struct SelectorSubscriptionRelationsCompanion {
    Field<QString> selectorName{};
    Field<std::int64_t> subscriptionId{};
    Field<std::int64_t> rowid{};
    static SelectorSubscriptionRelationsCompanion insert(QString selectorName, std::int64_t subscriptionId);
    auto fields() const { return std::tie(selectorName, subscriptionId, rowid); }
    DB_COMPANION(SelectorSubscriptionRelationsCompanion);
};

struct DnsServersCompanion {
    Field<std::int64_t> id{};
    Field<QString> name{};
    Field<x::DnsServerConfig> dnsServer{};
    static DnsServersCompanion insert(QString name, x::DnsServerConfig dnsServer);
    auto fields() const { return std::tie(id, name, dnsServer); }
    DB_COMPANION(DnsServersCompanion);
};

#undef DB_COMPANION

} // namespace db
