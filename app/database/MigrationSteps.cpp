/*
 * Upgrades a database's tables and rows from version 1 up to 5, one version at a time.
 * runMigrationSteps loops over migrationSteps, which sets up a Migrator with the shapes of the
 * next version and calls the function for that step. Where rows must change form, they are read
 * into memory, the table is dropped and created anew, and the converted rows are inserted. A
 * failing step ends the run, while a failure to record the version is only logged. Lookup indexes
 * are created after the last step.
 */
#include "MigrationSteps.h"

#include "AppError.h"
#include "Connection.h"
#include "DatabaseEnvironment.h"
#include "MessageBlobConverter.h"
#include "Migrator.h"
#include "Schema.h"
#include "TableOps.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace db {
namespace {

void debug(const DatabaseEnvironment& env, const QString& message) {
    if (env.logDebug) env.logDebug(message);
}

void error(const DatabaseEnvironment& env, const QString& message, const std::exception& e) {
    if (env.logError) env.logError(message, engine::errorText(e));
}

void migrateFrom1To2(Migrator& m, const DatabaseEnvironment& env) {
    m.addColumn(QStringLiteral("apps"), QStringLiteral("icon"));
    m.createTable(QStringLiteral("common_ssh_keys"));
    // The credentials move to the secure store elsewhere; say how many rows still held some.
    const int withValues = [&] {
        // coalesce makes NULL count as empty, so a row counts once when at least one of the five
        // columns has text. A single step fetches the one row of a count, and leaving the lambda
        // ends the statement before the columns it reads are dropped.
        auto s = m.connection().prepare(QStringLiteral(
            "SELECT count(*) FROM ssh_servers WHERE coalesce(\"port\", '') != '' OR coalesce(\"user\", '') != '' OR "
            "coalesce(\"password\", '') != '' OR coalesce(\"passphrase\", '') != '' OR coalesce(\"pub_key\", '') != ''"));
        s.step();
        return static_cast<int>(s.columnInt(0));
    }();
    debug(env, QStringLiteral("Dropping the credential columns of ssh_servers; %1 rows had values in them").arg(withValues));
    for (const char* column : {"port", "user", "password", "passphrase", "pub_key"})
        m.dropColumn(QStringLiteral("ssh_servers"), QString::fromUtf8(column));
}

struct SavedNode {
    std::int64_t id;
    QByteArray config;
    std::optional<std::int64_t> subId;
};

void migrateNodes(Migrator& m, const DatabaseEnvironment& env) {
    Connection& c = m.connection();
    std::vector<SavedNode> saved;
    {
        auto s = c.prepare(QStringLiteral("SELECT id, config, sub_id FROM outbound_handlers"));
        while (s.step()) {
            saved.push_back({s.columnInt(0), s.columnBytes(1),
                             s.isNull(2) ? std::nullopt : std::optional<std::int64_t>(s.columnInt(2))});
        }
    }
    debug(env, QStringLiteral("Saving %1 outbound handlers before migration").arg(saved.size()));
    m.dropTable(QStringLiteral("outbound_handlers"));
    m.createTable(QStringLiteral("outbound_handlers"));
    for (const auto& node : saved) {
        // The old bytes hold a bare outbound and become the outbound case of the new wrapper
        // message, so no chain comes out of this step.
        x::HandlerConfig config;
        messageFromBlob(std::string_view(node.config.constData(), static_cast<std::size_t>(node.config.size())),
                        *config.mutable_outbound());
        // The id is written back, so node 7 is still node 7 afterwards.
        insertInto<OutboundHandlersTable>(c, {.id = node.id, .config = std::move(config), .subId = node.subId});
    }
}

// Re-creates a set-member table, putting each old row into the set its flag named. Rows whose
// bytes become equal once re-encoded are kept once.
template <typename Table, typename Message>
void migrateMembers(Migrator& m, const DatabaseEnvironment& env, const QString& table, const QString& flag,
                    const QString& blobColumn, const QString& label, const QString& proxySet,
                    const QString& directSet, bool keepIcon) {
    Connection& c = m.connection();
    struct Saved {
        bool proxy;
        QByteArray bytes;
        std::optional<QByteArray> icon;
    };
    std::vector<Saved> saved;
    {
        const QString iconColumn = keepIcon ? QStringLiteral(", icon") : QString();
        // The icon, when asked for, is the third column; otherwise the query has two and index 2
        // must not be read.
        auto s = c.prepare(QStringLiteral("SELECT %1, %2%3 FROM %4").arg(quoted(flag), quoted(blobColumn), iconColumn, quoted(table)));
        while (s.step()) {
            // A flag of 1 means the proxy set; other values go to the direct set.
            Saved row{s.columnInt(0) == 1, s.columnBytes(1), std::nullopt};
            if (keepIcon && !s.isNull(2)) row.icon = s.columnBytes(2);
            saved.push_back(std::move(row));
        }
    }
    debug(env, QStringLiteral("Saving %1 %2 before migration").arg(saved.size()).arg(label));
    m.dropTable(table);
    m.createTable(table);
    int restored = 0;
    for (const auto& row : saved) {
        Message message;
        // Parsing here and encoding again on insert is what can make two different old byte
        // strings equal.
        messageFromBlob(std::string_view(row.bytes.constData(), static_cast<std::size_t>(row.bytes.size())), message);
        const QString set = row.proxy ? proxySet : directSet;
        typename Table::Companion item;
        // The branch is chosen at compile time, as each table has its own message type and
        // GeoDomainsCompanion takes the message before the set.
        if constexpr (std::is_same_v<Table, GeoDomainsTable>) {
            item = GeoDomainsCompanion::insert(std::move(message), set);
        } else if constexpr (std::is_same_v<Table, AppsTable>) {
            item = AppsCompanion::insert(set, std::move(message));
            if (row.icon) item.icon = std::optional<QByteArray>(*row.icon);
        } else {
            item = CidrsCompanion::insert(set, std::move(message));
        }
        if (insertInto<Table>(c, item, InsertMode::OrIgnore) != 0) ++restored;
    }
    debug(env, QStringLiteral("Restored %1 %2").arg(restored).arg(label));
    // A 0 from the insert is taken as a row skipped for its unique key: with 10 rows saved and 8
    // restored, this reports 2 duplicates.
    if (restored != static_cast<int>(saved.size()))
        debug(env, QStringLiteral("Skipped %1 duplicate %2").arg(static_cast<int>(saved.size()) - restored).arg(label));
}

// Records which part failed, then rethrows so the upgrade still stops.
template <typename F>
void logged(const DatabaseEnvironment& env, const char* failure, F&& item) {
    try {
        item();
    } catch (const std::exception& e) {
        error(env, QString::fromUtf8(failure), e);
        throw;
    }
}

// Nodes, geo domains, apps and CIDRs are saved and re-created with their rows converted, while
// subscriptions gets a rebuild that copies the columns both layouts share. The Chinese literals
// name the proxy and direct sets and are stored in the rows, so changing one changes data.
void migrateFrom2To3(Migrator& m, const DatabaseEnvironment& env) {
    for (const char* table : {"outbound_handler_groups", "outbound_handler_group_relations", "atomic_domain_sets",
                              "great_domain_sets", "atomic_ip_sets", "great_ip_sets", "app_sets", "custom_route_modes",
                              "handler_selectors"})
        m.createTable(QString::fromUtf8(table));
    logged(env, "Error migrating outboundHandlers", [&] { migrateNodes(m, env); });
    m.rebuildTable(QStringLiteral("subscriptions"));
    logged(env, "Error migrating geoDomains", [&] {
        migrateMembers<GeoDomainsTable, x::common::geo::Domain>(m, env, "geo_domains", "go_proxy", "geo_domain",
                                                                "geo domains", QString::fromUtf8("自定义代理"),
                                                                QString::fromUtf8("自定义直连"), false);
    });
    logged(env, "Error migrating apps", [&] {
        // Icons are kept: the new shape has the column too.
        migrateMembers<AppsTable, x::AppId>(m, env, "apps", "proxy", "app_id", "apps", QString::fromUtf8("代理"),
                                            QString::fromUtf8("直连"), true);
    });
    logged(env, "Error migrating cidrs", [&] {
        migrateMembers<CidrsTable, x::common::geo::CIDR>(m, env, "cidrs", "proxy", "cidr", "cidrs",
                                                         QString::fromUtf8("自定义代理"), QString::fromUtf8("自定义直连"),
                                                         false);
    });
}

void migrateFrom3To4(Migrator& m) {
    for (const char* table : {"selector_handler_group_relations", "selector_handler_relations",
                              "selector_subscription_relations"})
        m.createTable(QString::fromUtf8(table));
}

// Turns the old list of proxy domain sets into three rules. For sets a and b, the first two both
// carry the tags a and b: one limited to A and AAAA with the fake flag set, then one for the proxy
// server without a type limit. The third, for the direct server, has no tags, as the old list
// names proxy sets only.
x::DnsRules proxyDnsRules(const QStringList& sets) {
    x::DnsRules rules;
    auto addRule = [&](const char* name, const char* server, bool withSets) -> x::DnsRuleConfig& {
        auto& rule = *rules.add_rules();
        rule.set_rulename(name);
        rule.set_dnsservername(server);
        if (withSets)
            for (const auto& set : sets) rule.add_domaintags(set.toStdString());
        return rule;
    };
    auto& fake = addRule("代理域名(proxy domains) A/AAAA", "Fake DNS Server", true);
    fake.add_includedtypes(x::DnsType_A);
    fake.add_includedtypes(x::DnsType_AAAA);
    fake.set_fakeenabled(true);
    addRule("代理域名(proxy domains)", "Default Proxy DNS Server", true);
    addRule("直连域名(direct domains)", "Default Direct DNS Server", false);
    return rules;
}

// The text ["a", 5] gives the names a and 5. Malformed JSON yields a null document, which is not
// an array, so it throws and ends the upgrade like any other failure in a step.
QStringList domainSetList(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray())
        throw engine::AppError(QStringLiteral("domain_sets_proxy_dns is not a JSON array: ") + json);
    QStringList sets;
    for (const auto& value : document.array()) sets << (value.isString() ? value.toString() : value.toVariant().toString());
    return sets;
}

void migrateFrom4To5(Migrator& m) {
    Connection& c = m.connection();
    m.addColumn(QStringLiteral("great_domain_sets"), QStringLiteral("opposite_name"));
    // The value already lies inside each stored message; this copies it to the new column, which
    // therefore has to be added first.
    for (const auto& set : selectWhere<GreatDomainSetsTable>(c)) {
        updateWhere<GreatDomainSetsTable>(
            c, {.oppositeName = std::optional<QString>(QString::fromStdString(set.set.oppositename()))},
            Condition::equals(QStringLiteral("name"), set.name));
    }
    // The lists are read out before the drop, which deletes them.
    std::vector<std::pair<std::int64_t, QString>> modes;
    {
        auto s = c.prepare(QStringLiteral("SELECT id, domain_sets_proxy_dns FROM custom_route_modes"));
        while (s.step()) modes.emplace_back(s.columnInt(0), s.columnText(1));
    }
    m.dropColumn(QStringLiteral("custom_route_modes"), QStringLiteral("domain_sets_proxy_dns"));
    m.addColumn(QStringLiteral("custom_route_modes"), QStringLiteral("dns_rules"));
    for (const auto& [id, json] : modes) {
        const QStringList sets = domainSetList(json);
        // An empty list gets no rules, and dns_rules stays as addColumn left it.
        if (sets.isEmpty()) continue;
        updateWhere<CustomRouteModesTable>(c, {.dnsRules = proxyDnsRules(sets)}, Condition::equals(QStringLiteral("id"), id));
    }
    m.createTable(QStringLiteral("dns_servers"));
}

} // namespace

int migrationSteps(int version, Connection& connection, const DatabaseEnvironment& env) {
    if (version < 1 || version > 4) throw engine::AppError(QStringLiteral("Unknown migration from %1").arg(version));
    // The shapes are those of the version being reached: the step from 2 builds tables as version
    // 3 defines them, not in a later layout.
    const SchemaShapes shapes = SchemaShapes::forVersion(version + 1);
    Migrator migrator(connection, shapes);
    switch (version) {
    case 1: migrateFrom1To2(migrator, env); break;
    case 2: migrateFrom2To3(migrator, env); break;
    case 3: migrateFrom3To4(migrator); break;
    case 4: migrateFrom4To5(migrator); break;
    }
    return version + 1;
}

void runMigrationSteps(Connection& connection, const DatabaseEnvironment& env, int from, int to) {
    int version = from;
    while (version < to) {
        // Each step returns version + 1, so going from 2 to 5 runs steps 2, 3 and 4. An exception
        // thrown by a step is not caught here.
        version = migrationSteps(version, connection, env);
        try {
            connection.setUserVersion(version);
        } catch (const std::exception& e) {
            // The next step still runs; the version is written again after it.
            error(env, QStringLiteral("pragma user_version = %1").arg(version), e);
        }
    }
    // Done last, because steps drop tables and SQLite drops a table's indexes with it.
    if (from < to) createLookupIndexes(connection);
}

} // namespace db
