/*
 * Holds the in-memory form of the tables' rows as plain structs with default values. A uniform row
 * repeats its members in fields(), and the templates in RowCodec.h walk that tuple by position
 * against the table's spec. Adding or moving a column therefore means changing the member, both
 * fields() overloads and the spec together. OutboundHandler, OutboundHandlerGroup and
 * CustomRouteMode have no fields() and stand outside those templates.
 */
#pragma once

#include "AuthMethod.h"
#include "ColumnValue.h"
#include "JsonMap.h"

#include "x/common/geo/geo.pb.h"
#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

namespace db {

// Rows as read: one immutable value per table row. The uniform rows compare by value (messages
// by their encodings) and print as "Class(field: value, ...)".

#define DB_UNIFORM_ROW(Class)              \
    bool operator==(const Class& other) const; \
    QString toString() const;                  \
    JsonMap jsonMap() const

// The std::optional members match the nullable columns. A plain member in their place would make
// readField throw on NULL.
struct Subscription {
    std::int64_t id = 0;
    QString name{};
    // UNIQUE in the schema, so two stored subscriptions cannot share a link.
    QString link{};
    std::optional<double> remainingData{};
    std::optional<std::int64_t> endTime{};
    QString website{};
    QString description{};
    std::int64_t lastUpdate = 0;
    std::int64_t lastSuccessUpdate = 0;

    // The tuple refers to this row's members and copies nothing, so it must not outlive the row.
    // Comparing, hashing, printing and writing use this overload.
    auto fields() const {
        return std::tie(id, name, link, remainingData, endTime, website, description, lastUpdate, lastSuccessUpdate);
    }
    // Same order with writable references; readUniformRow assigns through them. If the two
    // overloads differed in order, values would be read into one member and written from another.
    auto fields() { return std::tie(id, name, link, remainingData, endTime, website, description, lastUpdate, lastSuccessUpdate); }
    DB_UNIFORM_ROW(Subscription);
};

// One node as the application holds it. The three flags are node-list state, never stored.
struct OutboundHandler {
    // The table is wider than this struct: sni, the test times and the support6 columns have no
    // member here, so readUniformRow does not fit this type.
    std::int64_t id = 0;
    bool selected = false;
    QString countryCode{};
    double speed = 0;
    std::int64_t ping = 0;
    std::int64_t ok = 0;
    QString serverIp{};
    x::HandlerConfig config{};
    // Empty for a node that belongs to no subscription. A set value refers to subscriptions (id),
    // whose deletion is declared to cascade to the node.
    std::optional<std::int64_t> subId{};

    bool isUsabilityTesting = false;
    bool isSpeedTesting = false;

    // The TLS server name of a single node; empty for chains and nodes without TLS.
    QString sni() const;
};

// A new node around config, not yet stored (id 0, untested, no subscription).
OutboundHandler newOutboundHandler(x::HandlerConfig config);

// The single QString lets the defaulted comparison do the work that rows with messages leave to
// rowsEqual.
struct OutboundHandlerGroup {
    QString name{};
    bool operator==(const OutboundHandlerGroup&) const = default;
};

// The pair is the table's key: a node can be in several groups, but only once in each.
struct OutboundHandlerGroupRelation {
    QString groupName{};
    std::int64_t handlerId = 0;
    auto fields() const { return std::tie(groupName, handlerId); }
    auto fields() { return std::tie(groupName, handlerId); }
    DB_UNIFORM_ROW(OutboundHandlerGroupRelation);
};

struct DnsRecord {
    std::int64_t id = 0;
    x::Record dnsRecord{};
    auto fields() const { return std::tie(id, dnsRecord); }
    auto fields() { return std::tie(id, dnsRecord); }
    DB_UNIFORM_ROW(DnsRecord);
};

// The domains of the set are the GeoDomain rows whose domainSetName equals this name.
struct AtomicDomainSet {
    QString name{};
    // Empty stands for NULL, which fieldEqual treats as different from a message that is set but
    // has no content.
    std::optional<x::GeositeConfig> geositeConfig{};
    bool useBloomFilter = false;
    auto fields() const { return std::tie(name, geositeConfig, useBloomFilter); }
    auto fields() { return std::tie(name, geositeConfig, useBloomFilter); }
    DB_UNIFORM_ROW(AtomicDomainSet);
};

// Belongs to one AtomicDomainSet through domainSetName; the schema makes the name follow when that
// set is renamed, and the row go when it is deleted.
struct GeoDomain {
    std::int64_t id = 0;
    x::common::geo::Domain geoDomain{};
    QString domainSetName{};
    auto fields() const { return std::tie(id, geoDomain, domainSetName); }
    auto fields() { return std::tie(id, geoDomain, domainSetName); }
    DB_UNIFORM_ROW(GeoDomain);
};

struct GreatDomainSet {
    QString name{};
    // The schema puts no REFERENCES clause on this name, so the database does not check that such
    // a set exists.
    std::optional<QString> oppositeName{};
    x::GreatDomainSetConfig set{};
    auto fields() const { return std::tie(name, oppositeName, set); }
    auto fields() { return std::tie(name, oppositeName, set); }
    DB_UNIFORM_ROW(GreatDomainSet);
};

// The flag precedes the config here, while AtomicDomainSet has them the other way round; each
// follows its own table's column order.
struct AtomicIpSet {
    QString name{};
    bool inverse = false;
    std::optional<x::GeoIPConfig> geoIpConfig{};
    auto fields() const { return std::tie(name, inverse, geoIpConfig); }
    auto fields() { return std::tie(name, inverse, geoIpConfig); }
    DB_UNIFORM_ROW(AtomicIpSet);
};

struct GreatIpSet {
    QString name{};
    x::GreatIPSetConfig greatIpSetConfig{};
    auto fields() const { return std::tie(name, greatIpSetConfig); }
    auto fields() { return std::tie(name, greatIpSetConfig); }
    DB_UNIFORM_ROW(GreatIpSet);
};

struct AppSet {
    QString name{};
    // std::tie of one member is still a tuple, so the shared templates handle a single column
    // without a special case.
    auto fields() const { return std::tie(name); }
    auto fields() { return std::tie(name); }
    DB_UNIFORM_ROW(AppSet);
};

struct App {
    std::int64_t id = 0;
    QString appSetName{};
    x::AppId appId{};
    // In toString() this shows as null when unset and otherwise by size, such as bytes(512).
    std::optional<QByteArray> icon{};
    auto fields() const { return std::tie(id, appSetName, appId, icon); }
    auto fields() { return std::tie(id, appSetName, appId, icon); }
    DB_UNIFORM_ROW(App);
};

// The ipSetName refers to an AtomicIpSet; a GreatIpSet cannot own these rows.
struct Cidr {
    std::int64_t id = 0;
    QString ipSetName{};
    x::common::geo::CIDR cidr{};
    auto fields() const { return std::tie(id, ipSetName, cidr); }
    auto fields() { return std::tie(id, ipSetName, cidr); }
    DB_UNIFORM_ROW(Cidr);
};

struct SshServer {
    std::int64_t id = 0;
    QString name{};
    QString address{};
    QString storageKey{};
    std::optional<QString> country{};
    // Stored, and given in JSON, as the number from authMethodIndex; reading maps it back with
    // authMethodFromIndex. Changing that numbering would change the meaning of rows already
    // stored.
    AuthMethod authMethod = AuthMethod::password;
    auto fields() const { return std::tie(id, name, address, storageKey, country, authMethod); }
    auto fields() { return std::tie(id, name, address, storageKey, country, authMethod); }
    DB_UNIFORM_ROW(SshServer);
};

// Both id and name identify a row, since the schema declares name UNIQUE.
struct CommonSshKey {
    std::int64_t id = 0;
    QString name{};
    std::optional<QString> remark{};
    auto fields() const { return std::tie(id, name, remark); }
    auto fields() { return std::tie(id, name, remark); }
    DB_UNIFORM_ROW(CommonSshKey);
};

// Without fields(), the shared templates cannot read, compare, hash or print this row, so it needs
// code of its own.
struct CustomRouteMode {
    std::int64_t id = 0;
    QString name{};
    x::RouterConfig routerConfig{};
    x::DnsRules dnsRules{};
};

// The three relation structs below refer to this name and tie the selector to single nodes, node
// groups and subscriptions.
struct HandlerSelector {
    QString name{};
    x::SelectorConfig config{};
    auto fields() const { return std::tie(name, config); }
    auto fields() { return std::tie(name, config); }
    DB_UNIFORM_ROW(HandlerSelector);
};

// One row for each node attached to a selector; the pair is the key, so a repeated pair is a
// duplicate.
struct SelectorHandlerRelation {
    QString selectorName{};
    std::int64_t handlerId = 0;
    auto fields() const { return std::tie(selectorName, handlerId); }
    auto fields() { return std::tie(selectorName, handlerId); }
    DB_UNIFORM_ROW(SelectorHandlerRelation);
};

// Both halves are names. The references cascade deletes but not renames, so a name in use here
// does not change along with its parent row.
struct SelectorHandlerGroupRelation {
    QString selectorName{};
    QString groupName{};
    auto fields() const { return std::tie(selectorName, groupName); }
    auto fields() { return std::tie(selectorName, groupName); }
    DB_UNIFORM_ROW(SelectorHandlerGroupRelation);
};

// Deleting either the selector or the subscription is declared to remove this link, leaving the
// other side in place.
struct SelectorSubscriptionRelation {
    QString selectorName{};
    std::int64_t subscriptionId = 0;
    auto fields() const { return std::tie(selectorName, subscriptionId); }
    auto fields() { return std::tie(selectorName, subscriptionId); }
    DB_UNIFORM_ROW(SelectorSubscriptionRelation);
};

struct DnsServer {
    std::int64_t id = 0;
    QString name{};
    x::DnsServerConfig dnsServer{};
    auto fields() const { return std::tie(id, name, dnsServer); }
    auto fields() { return std::tie(id, name, dnsServer); }
    DB_UNIFORM_ROW(DnsServer);
};

#undef DB_UNIFORM_ROW

// Hashes that agree with the rows' equality.
std::size_t qHash(const Subscription& row, std::size_t seed = 0);
// These live in namespace db beside the rows, so that QHash and QSet find them by
// argument-dependent lookup.
std::size_t qHash(const OutboundHandlerGroupRelation& row, std::size_t seed = 0);
std::size_t qHash(const DnsRecord& row, std::size_t seed = 0);
std::size_t qHash(const AtomicDomainSet& row, std::size_t seed = 0);
std::size_t qHash(const GeoDomain& row, std::size_t seed = 0);
std::size_t qHash(const GreatDomainSet& row, std::size_t seed = 0);
std::size_t qHash(const AtomicIpSet& row, std::size_t seed = 0);
std::size_t qHash(const GreatIpSet& row, std::size_t seed = 0);
std::size_t qHash(const AppSet& row, std::size_t seed = 0);
std::size_t qHash(const App& row, std::size_t seed = 0);
std::size_t qHash(const Cidr& row, std::size_t seed = 0);
std::size_t qHash(const SshServer& row, std::size_t seed = 0);
std::size_t qHash(const CommonSshKey& row, std::size_t seed = 0);
std::size_t qHash(const HandlerSelector& row, std::size_t seed = 0);
std::size_t qHash(const SelectorHandlerRelation& row, std::size_t seed = 0);
std::size_t qHash(const SelectorHandlerGroupRelation& row, std::size_t seed = 0);
std::size_t qHash(const SelectorSubscriptionRelation& row, std::size_t seed = 0);
std::size_t qHash(const DnsServer& row, std::size_t seed = 0);

// Copies with the given fields replaced; an absent argument keeps the field.
AppSet appSetCopyWith(const AppSet& row, std::optional<QString> name);
GreatDomainSet greatDomainSetCopyWith(const GreatDomainSet& row, std::optional<QString> name,
                                      ColumnValue<std::optional<QString>> oppositeName,
                                      std::optional<x::GreatDomainSetConfig> set);
// The name is the table's key, so a copy with a new name stands for a different row until the
// stored one is renamed as well.
GreatIpSet greatIpSetCopyWith(const GreatIpSet& row, std::optional<QString> name,
                              std::optional<x::GreatIPSetConfig> greatIpSetConfig);
SshServer sshServerCopyWith(const SshServer& row, std::optional<QString> name, std::optional<QString> address,
                            std::optional<AuthMethod> authMethod);

} // namespace db
