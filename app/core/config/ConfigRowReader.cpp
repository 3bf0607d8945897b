/*
 * Reads the rows of a configuration build through the connection's cached statements. The methods
 * share one pattern: get the statement by its SQL text, bind the parameters, step through the rows
 * and parse blob columns into protobuf messages. Lookups return an empty list when nothing
 * matches, while the append methods add to a field that the caller owns. The class holds nothing
 * but the connection, so several calls see one consistent state only inside a transaction opened
 * by the caller.
 */
#include "ConfigRowReader.h"

#include "Connection.h"
#include "MessageBlobConverter.h"

namespace core {

namespace {

// Every message is parsed into a fresh one, so in place: a build parses some 100,000 of them.
template <typename Message>
Message parsed(const db::Statement& statement, int column) {
    Message message;
    db::messageFromBlob(statement.columnBlob(column), message);
    return message;
}

// For columns that may be NULL: none means that no message was stored, which callers can tell from
// a message with default values.
template <typename Message>
std::optional<Message> parsedOrNone(const db::Statement& statement, int column) {
    if (statement.isNull(column)) return std::nullopt;
    return parsed<Message>(statement, column);
}

// Serves queries with one text parameter and the message in the first column. SQLite counts
// parameters from 1 but columns from 0, hence the two different indexes.
template <typename Message>
std::vector<Message> messagesByName(db::Connection& connection, const QString& sql, const QString& name) {
    auto statement = connection.cached(sql);
    statement->bindText(1, name);
    std::vector<Message> rows;
    while (statement->step()) rows.push_back(parsed<Message>(*statement, 0));
    return rows;
}

// Parses each row straight into a new element of target, without a vector in between. Elements
// already there stay in front, so a caller can gather several sets in one field.
template <typename Message>
void appendByName(db::Connection& connection, const QString& sql, const QString& name,
                  google::protobuf::RepeatedPtrField<Message>& target) {
    auto statement = connection.cached(sql);
    statement->bindText(1, name);
    while (statement->step()) db::messageFromBlob(statement->columnBlob(0), *target.Add());
}

std::vector<std::int64_t> integersByName(db::Connection& connection, const QString& sql, const QString& name) {
    auto statement = connection.cached(sql);
    statement->bindText(1, name);
    std::vector<std::int64_t> values;
    while (statement->step()) values.push_back(statement->columnInt(0));
    return values;
}

} // namespace

// The column order of the SELECT must match the indexes below, and the braces fill
// CustomRouteModeRow in the order of its fields.
std::vector<CustomRouteModeRow> ConfigRowReader::customRouteModes(const QString& name) {
    auto statement =
        m_connection.cached(QStringLiteral("SELECT router_config, dns_rules FROM custom_route_modes WHERE name = ?"));
    statement->bindText(1, name);
    std::vector<CustomRouteModeRow> rows;
    while (statement->step()) {
        rows.push_back({parsed<x::RouterConfig>(*statement, 0), parsed<x::DnsRules>(*statement, 1)});
    }
    return rows;
}

// Leaves router_config out of the query, so that a potentially large message is neither read nor
// parsed.
std::vector<x::DnsRules> ConfigRowReader::customRouteModeDnsRules(const QString& name) {
    return messagesByName<x::DnsRules>(
        m_connection, QStringLiteral("SELECT dns_rules FROM custom_route_modes WHERE name = ?"), name);
}

// The messages come as stored. Missing pools or pool sizes of a fake server are not filled in
// here; completedStoredDnsServer does that.
std::vector<x::DnsServerConfig> ConfigRowReader::dnsServers(const QString& name) {
    return messagesByName<x::DnsServerConfig>(
        m_connection, QStringLiteral("SELECT dns_server FROM dns_servers WHERE name = ?"), name);
}

// Has no name filter: every stored record is appended.
void ConfigRowReader::appendDnsRecords(google::protobuf::RepeatedPtrField<x::Record>& records) {
    auto statement = m_connection.cached(QStringLiteral("SELECT dns_record FROM dns_records"));
    while (statement->step()) db::messageFromBlob(statement->columnBlob(0), *records.Add());
}

std::vector<x::GreatIPSetConfig> ConfigRowReader::greatIpSets(const QString& name) {
    return messagesByName<x::GreatIPSetConfig>(
        m_connection, QStringLiteral("SELECT great_ip_set_config FROM great_ip_sets WHERE name = ?"), name);
}

// inverse is stored as an integer, and any value other than 0 counts as true. A NULL geo_ip_config
// leaves geoip empty, but the row itself is still returned.
std::vector<AtomicIpSetRow> ConfigRowReader::atomicIpSets(const QString& name) {
    auto statement =
        m_connection.cached(QStringLiteral("SELECT inverse, geo_ip_config FROM atomic_ip_sets WHERE name = ?"));
    statement->bindText(1, name);
    std::vector<AtomicIpSetRow> rows;
    while (statement->step()) {
        rows.push_back({statement->columnInt(0) != 0, parsedOrNone<x::GeoIPConfig>(*statement, 1)});
    }
    return rows;
}

void ConfigRowReader::appendCidrs(const QString& setName,
                                  google::protobuf::RepeatedPtrField<x::common::geo::CIDR>& cidrs) {
    appendByName(m_connection, QStringLiteral("SELECT cidr FROM cidrs WHERE ip_set_name = ?"), setName, cidrs);
}

// Here the message is column 0 and the flag column 1, the reverse of atomicIpSets. Each order
// follows the fields of its row type.
std::vector<AtomicDomainSetRow> ConfigRowReader::atomicDomainSets(const QString& name) {
    auto statement = m_connection.cached(
        QStringLiteral("SELECT geosite_config, use_bloom_filter FROM atomic_domain_sets WHERE name = ?"));
    statement->bindText(1, name);
    std::vector<AtomicDomainSetRow> rows;
    while (statement->step()) {
        rows.push_back({parsedOrNone<x::GeositeConfig>(*statement, 0), statement->columnInt(1) != 0});
    }
    return rows;
}

void ConfigRowReader::appendDomains(const QString& setName,
                                    google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains) {
    appendByName(m_connection, QStringLiteral("SELECT geo_domain FROM geo_domains WHERE domain_set_name = ?"),
                 setName, domains);
}

// The row's own name is returned because the text may have matched the opposite name. For a row
// named A with opposite name B, asking for B yields a row whose name is A, and by that the caller
// can tell which side was meant.
std::vector<GreatDomainSetRow> ConfigRowReader::greatDomainSets(const QString& nameOrOppositeName) {
    auto statement = m_connection.cached(
        QStringLiteral("SELECT name, \"set\" FROM great_domain_sets WHERE name = ?1 OR opposite_name = ?1"));
    // ?1 stands twice in the query, so this single bind fills both places. The column name is
    // quoted because SET is an SQL keyword.
    statement->bindText(1, nameOrOppositeName);
    std::vector<GreatDomainSetRow> rows;
    while (statement->step()) {
        rows.push_back({statement->columnText(0), parsed<x::GreatDomainSetConfig>(*statement, 1)});
    }
    return rows;
}

void ConfigRowReader::appendAppIds(const QString& setName, google::protobuf::RepeatedPtrField<x::AppId>& appIds) {
    appendByName(m_connection, QStringLiteral("SELECT app_id FROM apps WHERE app_set_name = ?"), setName, appIds);
}

std::vector<x::SelectorConfig> ConfigRowReader::selectors(const QString& name) {
    return messagesByName<x::SelectorConfig>(
        m_connection, QStringLiteral("SELECT config FROM handler_selectors WHERE name = ?"), name);
}

// The ids come from the relation table alone, so one may point to a node that no longer exists.
// node() and nodeExists() tell whether it does.
std::vector<std::int64_t> ConfigRowReader::selectorHandlerIds(const QString& selectorName) {
    return integersByName(m_connection,
                          QStringLiteral("SELECT handler_id FROM selector_handler_relations WHERE selector_name = ?"),
                          selectorName);
}

// Groups are linked by name, unlike nodes and subscriptions, which are linked by id.
std::vector<QString> ConfigRowReader::selectorGroupNames(const QString& selectorName) {
    auto statement = m_connection.cached(
        QStringLiteral("SELECT group_name FROM selector_handler_group_relations WHERE selector_name = ?"));
    statement->bindText(1, selectorName);
    std::vector<QString> names;
    while (statement->step()) names.push_back(statement->columnText(0));
    return names;
}

std::vector<std::int64_t> ConfigRowReader::selectorSubscriptionIds(const QString& selectorName) {
    return integersByName(
        m_connection,
        QStringLiteral("SELECT subscription_id FROM selector_subscription_relations WHERE selector_name = ?"),
        selectorName);
}

std::optional<x::HandlerConfig> ConfigRowReader::node(std::int64_t id) {
    auto statement = m_connection.cached(QStringLiteral("SELECT config FROM outbound_handlers WHERE id = ?"));
    statement->bindInt(1, id);
    // No row is a normal result here and not an error. At most one row is read.
    if (!statement->step()) return std::nullopt;
    return parsed<x::HandlerConfig>(*statement, 0);
}

// Selects a constant instead of the config column, so the check costs no blob read and no parsing.
bool ConfigRowReader::nodeExists(std::int64_t id) {
    auto statement = m_connection.cached(QStringLiteral("SELECT 1 FROM outbound_handlers WHERE id = ?"));
    statement->bindInt(1, id);
    return statement->step();
}

} // namespace core
