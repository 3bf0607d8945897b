/*
 * Builds in memory the table layouts of schema versions 1 to 5 and renders them as CREATE TABLE
 * text. Version 5 comes straight from the current table specs, and the older ones are worked out
 * backwards: 4 edits 5, 3 edits 4, 2 mixes copies from 5 with tables spelled out by hand, and 1
 * edits 2. A change to a current spec therefore also reaches the older shapes that copy that
 * table. Lookups by name throw an AppError when nothing matches.
 */
#include "SchemaShapes.h"

#include "AppError.h"
#include "Schema.h"

#include <QStringList>

#include <algorithm>

namespace db {
namespace {

// Works on a copy and returns it, so a builder call can be wrapped in place. The value's type
// matters: 0.0 renders as DEFAULT 0.0, std::int64_t{0} as DEFAULT 0.
ColumnSpec withDefault(ColumnSpec column, SqlValue value) {
    column.sqlDefault = std::move(value);
    return column;
}
ColumnSpec asNullable(ColumnSpec column) {
    column.nullable = true;
    return column;
}

// The key of a current table written the way shapes write it.
std::vector<QString> shapeConstraints(const TableSpec& spec) {
    // Column names go in unquoted, so a unique key over columns a and b becomes UNIQUE(a, b).
    std::vector<QString> constraints;
    auto names = [&](const std::vector<int>& columns) {
        QStringList out;
        for (int c : columns) out << spec.columns[static_cast<std::size_t>(c)].name;
        return out.join(QStringLiteral(", "));
    };
    // An auto-increment column already carries PRIMARY KEY in its own constraint text, and SQLite
    // rejects a table with two primary keys. Any other spec needs a non-empty primaryKey here.
    if (!spec.hasAutoIncrementKey()) constraints.push_back(QStringLiteral("PRIMARY KEY(") + names(spec.primaryKey) + u')');
    for (const auto& unique : spec.uniqueKeys) constraints.push_back(QStringLiteral("UNIQUE(") + names(unique) + u')');
    return constraints;
}

// The shape owns its copy of the columns, so clearing defaults leaves the shared spec untouched. A
// NOT NULL column that had only a client default counts as required afterwards.
TableShape shapeOf(const TableSpec& spec) {
    TableShape shape{spec.sqlName, spec.columns, shapeConstraints(spec)};
    for (auto& column : shape.columns) column.clientDefault.reset();  // not part of the SQL
    return shape;
}

// The order of allTableSpecs() becomes the creation order of the shapes.
std::vector<TableShape> version5() {
    std::vector<TableShape> tables;
    for (const auto* spec : allTableSpecs()) tables.push_back(shapeOf(*spec));
    return tables;
}

void erase(std::vector<TableShape>& tables, const QString& name) {
    std::erase_if(tables, [&](const TableShape& t) { return t.name == name; });
}

// The name must be present, because the result of the search is dereferenced unchecked. The
// reference points into the vector and goes stale once tables are erased or added, so callers
// erase first and find afterwards.
TableShape& find(std::vector<TableShape>& tables, const QString& name) {
    return *std::find_if(tables.begin(), tables.end(), [&](const TableShape& t) { return t.name == name; });
}

std::vector<TableShape> version4() {
    auto tables = version5();
    erase(tables, QStringLiteral("dns_servers"));
    auto& great = find(tables, QStringLiteral("great_domain_sets"));
    // Only the columns are replaced. The key text still comes from version 5, so it may name no
    // column other than these two.
    great.columns = {textColumn("name", "name"), messageColumn("set", "set")};
    auto& modes = find(tables, QStringLiteral("custom_route_modes"));
    auto listColumn = textColumn("domain_sets_proxy_dns", "domainSetsProxyDns");
    // Keeps the first three columns by position and drops the rest, so this depends on the column
    // order of the current spec. The braces copy the old columns before the assignment replaces
    // them.
    modes.columns = {modes.columns[0], modes.columns[1], modes.columns[2], listColumn};
    return tables;
}

// Apart from these three tables, everything is inherited from version 4, including its edits to
// great_domain_sets and custom_route_modes.
std::vector<TableShape> version3() {
    auto tables = version4();
    for (const char* name : {"selector_handler_relations", "selector_handler_group_relations",
                             "selector_subscription_relations"})
        erase(tables, QString::fromUtf8(name));
    return tables;
}

std::vector<TableShape> version2() {
    // Starts from version 5, not 3, and picks tables one by one, so a table added to the current
    // specs does not show up here by itself.
    const auto current = version5();
    auto currentTable = [&](const char* name) {
        // Returns a copy, which is why the push_back on subscriptions below leaves the source list
        // alone. The name must exist, as in find().
        return *std::find_if(current.begin(), current.end(),
                             [&](const TableShape& t) { return t.name == QString::fromUtf8(name); });
    };
    TableShape subscriptions = currentTable("subscriptions");
    // Renders as "enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("enabled" IN (0, 1)), so rows
    // inserted without the column count as enabled.
    subscriptions.columns.push_back(withDefault(booleanColumn("enabled", "enabled"), std::int64_t{1}));

    // The constraint list is empty because idColumn() brings the primary key. The sub_id column is
    // taken from the current table, so it follows changes made there.
    TableShape handlers{"outbound_handlers",
                        {idColumn(), booleanColumn("selected", "selected"), booleanColumn("enabled", "enabled"),
                         textColumn("country_code", "countryCode"), textColumn("sni", "sni"),
                         withDefault(realColumn("speed", "speed"), 0.0),
                         withDefault(integerColumn("ping", "ping"), std::int64_t{0}),
                         withDefault(realColumn("speed1", "speed1"), 0.0),
                         withDefault(realColumn("dspeed", "dspeed"), 0.0),
                         withDefault(integerColumn("ok", "ok"), std::int64_t{0}),
                         withDefault(integerColumn("tcp_o_k", "tcpOK"), std::int64_t{0}),
                         asNullable(integerColumn("db_cdn", "dbCdn")), textColumn("server_ip", "serverIp"),
                         messageColumn("config", "config"),
                         currentTable("outbound_handlers").column("sub_id")},
                        {}};
    // Constraints written by hand use the same unquoted form that shapeConstraints() produces.
    TableShape domains{"geo_domains",
                       {idColumn(), booleanColumn("go_proxy", "goProxy"), messageColumn("geo_domain", "geoDomain")},
                       {"UNIQUE(geo_domain)"}};
    TableShape apps{"apps",
                    {idColumn(), booleanColumn("proxy", "proxy"), messageColumn("app_id", "appId"),
                     asNullable(blobColumn("icon", "icon"))},
                    {"UNIQUE(app_id)"}};
    TableShape cidrs{"cidrs", {idColumn(), booleanColumn("proxy", "proxy"), messageColumn("cidr", "cidr")},
                     {"UNIQUE(cidr)"}};
    return {subscriptions, handlers, currentTable("dns_records"), domains, apps, cidrs, currentTable("ssh_servers"),
            currentTable("common_ssh_keys")};
}

std::vector<TableShape> version1() {
    auto tables = version2();
    erase(tables, QStringLiteral("common_ssh_keys"));
    auto& apps = find(tables, QStringLiteral("apps"));
    // Relies on icon being the last column of apps in version2().
    apps.columns.pop_back();  // no icon yet
    auto& servers = find(tables, QStringLiteral("ssh_servers"));
    // These columns are nullable and have no default, so an insert may leave them out.
    servers.columns.push_back(asNullable(integerColumn("port", "port")));
    for (const char* name : {"user", "password", "passphrase", "pub_key"})
        servers.columns.push_back(asNullable(textColumn(QString::fromUtf8(name), QString::fromUtf8(name))));
    return tables;
}

} // namespace

// The comparison is case-sensitive, although SQLite itself ignores ASCII case in column names. The
// reference lives as long as the shape.
const ColumnSpec& TableShape::column(const QString& columnName) const {
    for (const auto& c : columns)
        if (c.name == columnName) return c;
    throw engine::AppError(QStringLiteral("No column %1 in the shape of %2").arg(columnName, name));
}

// Columns come before table constraints, as SQLite's grammar demands. The cidrs shape ends in
// "cidr" BLOB NOT NULL, UNIQUE(cidr));
QString TableShape::createStatement() const {
    QStringList parts;
    for (const auto& c : columns) parts << c.definition();
    for (const auto& constraint : constraints) parts << constraint;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Builds the shapes anew on each call, so keep the returned object while using references from
// table() or tables(). Versions such as 0 or 6 throw.
SchemaShapes SchemaShapes::forVersion(int version) {
    switch (version) {
    case 1: return SchemaShapes(1, version1());
    case 2: return SchemaShapes(2, version2());
    case 3: return SchemaShapes(3, version3());
    case 4: return SchemaShapes(4, version4());
    case 5: return SchemaShapes(5, version5());
    default: throw engine::AppError(QStringLiteral("No schema shapes for version %1").arg(version));
    }
}

const TableShape& SchemaShapes::table(const QString& name) const {
    for (const auto& t : m_tables)
        if (t.name == name) return t;
    throw engine::AppError(QStringLiteral("No table %1 in schema version %2").arg(name).arg(m_version));
}

// Lets a caller ask before table(), which throws: "dns_servers" is absent from version 4, for
// example.
bool SchemaShapes::hasTable(const QString& name) const {
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const TableShape& t) { return t.name == name; });
}

} // namespace db
