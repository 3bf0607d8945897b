/*
 * Describes each table as a TableSpec and creates the tables and their indexes from those
 * descriptions. The small helpers take a column by value, change one attribute and return it, so
 * they nest around textColumn, idColumn and the like. Column order in a spec is a contract: the
 * key and index lists name columns by position from 0, and the uniform rows' fields() are matched
 * to the same positions. The list in allTableSpecs puts referenced tables ahead of those that
 * refer to them, and both creation functions walk it.
 */
#include "Schema.h"

#include "Connection.h"

namespace db {
namespace {

// Marks the spec only. Whether a read accepts NULL depends on the row member being std::optional,
// so change the two together.
ColumnSpec nullable(ColumnSpec column) {
    column.nullable = true;
    return column;
}
// Fills a separate member from clientDefault; each column of outbound_handlers that has a default
// uses one or the other, not both.
ColumnSpec sqlDefault(ColumnSpec column, SqlValue value) {
    column.sqlDefault = std::move(value);
    return column;
}
ColumnSpec clientDefault(ColumnSpec column, SqlValue value) {
    column.clientDefault = std::move(value);
    return column;
}
// Replaces any earlier text, so a column holds one constraint: wrapping unique around references
// would drop the REFERENCES clause.
ColumnSpec constrained(ColumnSpec column, const QString& text) {
    column.constraint = text;
    return column;
}
// For target app_sets (name) with onUpdate set, the text is REFERENCES app_sets (name) ON UPDATE
// CASCADE ON DELETE CASCADE; by default only deletes cascade. SQLite acts on these clauses only on
// connections with foreign key enforcement turned on.
ColumnSpec references(ColumnSpec column, const char* target, bool onUpdate = false) {
    column.constraint = QStringLiteral("REFERENCES ") + QString::fromUtf8(target) +
                        (onUpdate ? QStringLiteral(" ON UPDATE CASCADE ON DELETE CASCADE")
                                  : QStringLiteral(" ON DELETE CASCADE"));
    return column;
}
ColumnSpec unique(ColumnSpec column) { return constrained(std::move(column), QStringLiteral("UNIQUE")); }

// The specs copy these constants when first built, so no spec function may run from a static
// initialiser in another source file, where the order is unspecified.
const SqlValue kZero = std::int64_t{0};
const SqlValue kEmptyText = QString();
// Puts name at position 0 as the key and appends extra after it. For atomic_domain_sets that gives
// name 0, geosite_config 1 and use_bloom_filter 2.
TableSpec nameKeyed(const char* table, std::vector<ColumnSpec> extra = {}) {
    TableSpec spec{QString::fromUtf8(table), {textColumn("name", "name")}, {0}, {}, {}};
    for (auto& column : extra) spec.columns.push_back(std::move(column));
    return spec;
}

} // namespace

const TableSpec& subscriptionsSpec() {
    // Built once on the first call, which C++ makes thread-safe, and at the same address from then
    // on; allTableSpecs relies on that for its pointers. The other spec functions follow the same
    // pattern.
    static const TableSpec spec{
        "subscriptions",
        {idColumn(), textColumn("name", "name"), unique(textColumn("link", "link")),
         nullable(realColumn("remaining_data", "remainingData")), nullable(integerColumn("end_time", "endTime")),
         sqlDefault(textColumn("website", "website"), kEmptyText),
         sqlDefault(textColumn("description", "description"), kEmptyText),
         integerColumn("last_update", "lastUpdate"), integerColumn("last_success_update", "lastSuccessUpdate")},
        {0}, {}, {}};
    return spec;
}

// The sni column is stored although OutboundHandler has no such member and derives the name from
// config. In sub_id, NULL satisfies the foreign key and marks a node without a subscription.
const TableSpec& outboundHandlersSpec() {
    static const TableSpec spec{
        "outbound_handlers",
        {idColumn(), clientDefault(booleanColumn("selected", "selected"), kZero),
         clientDefault(textColumn("country_code", "countryCode"), kEmptyText),
         clientDefault(textColumn("sni", "sni"), kEmptyText), sqlDefault(realColumn("speed", "speed"), 0.0),
         sqlDefault(integerColumn("speed_test_time", "speedTestTime"), kZero),
         sqlDefault(integerColumn("ping", "ping"), kZero),
         sqlDefault(integerColumn("ping_test_time", "pingTestTime"), kZero),
         sqlDefault(integerColumn("ok", "ok"), kZero),
         clientDefault(textColumn("server_ip", "serverIp"), kEmptyText), messageColumn("config", "config"),
         sqlDefault(integerColumn("support6", "support6"), kZero),
         sqlDefault(integerColumn("support6_test_time", "support6TestTime"), kZero),
         references(nullable(integerColumn("sub_id", "subId")), "subscriptions (id)")},
        {0}, {}, {}};
    return spec;
}

const TableSpec& outboundHandlerGroupsSpec() {
    static const TableSpec spec = nameKeyed("outbound_handler_groups");
    return spec;
}

// The key starts with group_name, column 0, and so serves searches by group. The last list indexes
// column 1, handler_id, for searches by node.
const TableSpec& outboundHandlerGroupRelationsSpec() {
    static const TableSpec spec{
        "outbound_handler_group_relations",
        {references(textColumn("group_name", "groupName"), "outbound_handler_groups (name)"),
         references(integerColumn("handler_id", "handlerId"), "outbound_handlers (id)")},
        {0, 1}, {}, {{1}}};
    return spec;
}

const TableSpec& dnsRecordsSpec() {
    static const TableSpec spec{"dns_records", {idColumn(), messageColumn("dns_record", "dnsRecord")}, {0}, {}, {}};
    return spec;
}

const TableSpec& atomicDomainSetsSpec() {
    static const TableSpec spec =
        nameKeyed("atomic_domain_sets", {nullable(messageColumn("geosite_config", "geositeConfig")),
                                         sqlDefault(booleanColumn("use_bloom_filter", "useBloomFilter"), kZero)});
    return spec;
}

// The fourth list, {1, 2}, is a further key of geo_domain followed by domain_set_name, and the
// last list indexes the set name alone. The true argument makes renaming a set carry its domains
// along.
const TableSpec& geoDomainsSpec() {
    static const TableSpec spec{
        "geo_domains",
        {idColumn(), messageColumn("geo_domain", "geoDomain"),
         references(textColumn("domain_set_name", "domainSetName"), "atomic_domain_sets (name)", true)},
        {0}, {{1, 2}}, {{2}}};
    return spec;
}

// The word set is an SQL keyword, so a hand-written statement has to quote that column name.
const TableSpec& greatDomainSetsSpec() {
    static const TableSpec spec = nameKeyed(
        "great_domain_sets", {nullable(textColumn("opposite_name", "oppositeName")), messageColumn("set", "set")});
    return spec;
}

const TableSpec& atomicIpSetsSpec() {
    static const TableSpec spec =
        nameKeyed("atomic_ip_sets", {sqlDefault(booleanColumn("inverse", "inverse"), kZero),
                                     nullable(messageColumn("geo_ip_config", "geoIpConfig"))});
    return spec;
}

const TableSpec& greatIpSetsSpec() {
    static const TableSpec spec =
        nameKeyed("great_ip_sets", {messageColumn("great_ip_set_config", "greatIpSetConfig")});
    return spec;
}

const TableSpec& appSetsSpec() {
    static const TableSpec spec = nameKeyed("app_sets");
    return spec;
}

// The key {2, 1} leads with app_id, then app_set_name, so one app can be in two sets but not twice
// in the same one. Messages are stored as blobs, so the key compares their encoded bytes.
const TableSpec& appsSpec() {
    static const TableSpec spec{
        "apps",
        {idColumn(), references(textColumn("app_set_name", "appSetName"), "app_sets (name)", true),
         messageColumn("app_id", "appId"), nullable(blobColumn("icon", "icon"))},
        {0}, {{2, 1}}, {{1}}};
    return spec;
}

// Laid out like apps: key {2, 1} over cidr and ip_set_name, with an index on the set name at
// column 1.
const TableSpec& cidrsSpec() {
    static const TableSpec spec{
        "cidrs",
        {idColumn(), references(textColumn("ip_set_name", "ipSetName"), "atomic_ip_sets (name)", true),
         messageColumn("cidr", "cidr")},
        {0}, {{2, 1}}, {{1}}};
    return spec;
}

// Only id is a key, so two servers may share a name and an address.
const TableSpec& sshServersSpec() {
    static const TableSpec spec{
        "ssh_servers",
        {idColumn(), textColumn("name", "name"), textColumn("address", "address"),
         textColumn("storage_key", "storageKey"), nullable(textColumn("country", "country")),
         enumColumn("auth_method", "authMethod")},
        {0}, {}, {}};
    return spec;
}

const TableSpec& commonSshKeysSpec() {
    static const TableSpec spec{
        "common_ssh_keys",
        {idColumn(), unique(textColumn("name", "name")), nullable(textColumn("remark", "remark"))},
        {0}, {}, {}};
    return spec;
}

// The dns_rules column is non-null but carries a default, unlike router_config, which has none.
const TableSpec& customRouteModesSpec() {
    static const TableSpec spec{
        "custom_route_modes",
        {idColumn(), unique(textColumn("name", "name")), messageColumn("router_config", "routerConfig"),
         sqlDefault(messageColumn("dns_rules", "dnsRules"), QByteArray())},
        {0}, {}, {}};
    return spec;
}

const TableSpec& handlerSelectorsSpec() {
    static const TableSpec spec = nameKeyed("handler_selectors", {messageColumn("config", "config")});
    return spec;
}

// Same layout as outbound_handler_group_relations: the pair as key, plus an index on handler_id so
// that deleting a node need not scan the table.
const TableSpec& selectorHandlerRelationsSpec() {
    static const TableSpec spec{
        "selector_handler_relations",
        {references(textColumn("selector_name", "selectorName"), "handler_selectors (name)"),
         references(integerColumn("handler_id", "handlerId"), "outbound_handlers (id)")},
        {0, 1}, {}, {{1}}};
    return spec;
}

// Has no index beyond its pair key, which is ordered by selector_name first.
const TableSpec& selectorHandlerGroupRelationsSpec() {
    static const TableSpec spec{
        "selector_handler_group_relations",
        {references(textColumn("selector_name", "selectorName"), "handler_selectors (name)"),
         references(textColumn("group_name", "groupName"), "outbound_handler_groups (name)")},
        {0, 1}, {}, {}};
    return spec;
}

// The subscription_id reference points at the parent's id, so renaming a subscription does not
// touch these rows.
const TableSpec& selectorSubscriptionRelationsSpec() {
    static const TableSpec spec{
        "selector_subscription_relations",
        {references(textColumn("selector_name", "selectorName"), "handler_selectors (name)"),
         references(integerColumn("subscription_id", "subscriptionId"), "subscriptions (id)")},
        {0, 1}, {}, {}};
    return spec;
}

const TableSpec& dnsServersSpec() {
    static const TableSpec spec{
        "dns_servers",
        {idColumn(), unique(textColumn("name", "name")), messageColumn("dns_server", "dnsServer")},
        {0}, {}, {}};
    return spec;
}

// Add a new table here, after the tables it refers to. One left out is neither created nor indexed
// by the functions below.
const std::vector<const TableSpec*>& allTableSpecs() {
    static const std::vector<const TableSpec*> tables{
        &subscriptionsSpec(),
        &outboundHandlersSpec(),
        &outboundHandlerGroupsSpec(),
        &outboundHandlerGroupRelationsSpec(),
        &dnsRecordsSpec(),
        &atomicDomainSetsSpec(),
        &geoDomainsSpec(),
        &greatDomainSetsSpec(),
        &atomicIpSetsSpec(),
        &greatIpSetsSpec(),
        &appSetsSpec(),
        &appsSpec(),
        &cidrsSpec(),
        &sshServersSpec(),
        &commonSshKeysSpec(),
        &customRouteModesSpec(),
        &handlerSelectorsSpec(),
        &selectorHandlerRelationsSpec(),
        &selectorHandlerGroupRelationsSpec(),
        &selectorSubscriptionRelationsSpec(),
        &dnsServersSpec(),
    };
    return tables;
}

// Indexes come last because an index needs its table to exist. No transaction is opened here, so a
// caller that wants all or nothing has to provide one.
void createAllTables(Connection& connection) {
    for (const auto* table : allTableSpecs()) connection.exec(table->createStatement());
    createLookupIndexes(connection);
}

// Needs the tables of allTableSpecs to exist already when called on its own. A table without index
// statements adds nothing.
void createLookupIndexes(Connection& connection) {
    for (const auto* table : allTableSpecs())
        for (const auto& statement : table->indexStatements()) connection.exec(statement);
}

} // namespace db
