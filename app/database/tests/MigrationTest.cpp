/*
 * Opens files written at older schema versions and checks what the upgrade to version 5 makes of
 * them: table shapes, converted rows, log lines, and an unchanged file when a step fails. An old
 * file is first written through a VersionFixture inside an inner scope, so the fixture is gone
 * before the database under test touches the same path. The first onWorker call then opens the
 * file, which runs the upgrade before the task gets its connection. Results are read back as typed
 * rows or schema text, while the recorder supplies logs and reports.
 */
#include "DatabaseFixture.h"
#include "Schema.h"
#include "TableOps.h"
#include "VersionFixtures.h"

#include <QStringList>

using namespace db;
using namespace db::testing;
using engine::AppError;

namespace {

// What a table is, independent of how its CREATE text was spelled.
QStringList tableShape(Connection& c, const QString& table) {
    QStringList lines;
    auto columns = c.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    columns.bindText(1, table);
    QStringList columnLines;
    while (columns.step())
        columnLines << QString("column %1 %2 notnull=%3 default=%4 pk=%5")
                           .arg(columns.columnText(0), columns.columnText(1))
                           .arg(columns.columnInt(2))
                           .arg(columns.isNull(3) ? "none" : columns.columnText(3))
                           .arg(columns.columnInt(4));
    // A column added by a migration lands last; only its position may differ.
    if (table == "great_domain_sets") columnLines.sort();
    // Columns keep their declared order here, so in a table that was not sorted above, a column
    // that moved makes the comparison fail.
    lines << columnLines;
    // Sorting by the referencing column makes the text independent of the order in which the
    // constraints were declared.
    auto keys = c.prepare("SELECT \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?) "
                          "ORDER BY \"from\"");
    keys.bindText(1, table);
    while (keys.step())
        lines << QString("fk %1 %2->%3 update=%4 delete=%5")
                     .arg(keys.columnText(1), keys.columnText(0), keys.columnText(2), keys.columnText(3), keys.columnText(4));
    // The origin separates an index made by CREATE INDEX (c) from one that backs a UNIQUE
    // constraint (u) or a primary key (pk), so one kind cannot pass for another.
    auto indexes = c.prepare("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name");
    indexes.bindText(1, table);
    while (indexes.step())
        lines << QString("index %1 unique=%2 origin=%3").arg(indexes.columnText(0)).arg(indexes.columnInt(1)).arg(indexes.columnText(2));
    return lines;
}

// Puts the shapes of the tables one after another in name order, so that two files compare as a
// single text. Names starting with sqlite_ are left out because SQLite makes those tables itself,
// sqlite_sequence for example.
QStringList wholeShape(Connection& c) {
    QStringList out;
    auto tables = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    // This statement stays open while tableShape steps its own statements on the same connection.
    // That works because nothing in the loop changes the schema.
    while (tables.step()) {
        const QString table = tables.columnText(0);
        out << "table " + table;
        out << tableShape(c, table);
    }
    return out;
}

// The parameter is the schema version the old file starts from.
class Migrations : public DatabaseFixture, public ::testing::WithParamInterface<int> {};

// The yardstick is a file created from nothing, not a stored text. A table or index that is added
// to creation but forgotten in the migration steps therefore fails here.
TEST_P(Migrations, EachOlderVersionEndsWithTheSchemaOfANewFile) {
    QStringList fresh;
    {
        // The new file gets a directory of its own, apart from dbPath(). Declared after the
        // directory, the database is destroyed first and has let go of its file when the directory
        // is removed.
        QTemporaryDir other;
        AppDatabase database(other.path(), recorder.environment());
        fresh = awaitTask(database.run([](Connection& c) { return wholeShape(c); }));
    }
    { VersionFixture fixture(dbPath(), GetParam()); }
    const auto [version, migrated] = onWorker([](Connection& c) { return std::pair(c.userVersion(), wholeShape(c)); });
    EXPECT_EQ(version, 5);
    // Joined into one std::string with line breaks, a mismatch is printed by googletest as a
    // line-by-line difference.
    EXPECT_EQ(migrated.join("\n").toStdString(), fresh.join("\n").toStdString());
    EXPECT_TRUE(recorder.reports().isEmpty()) << recorder.reports().join("\n").toStdString();
}

// Version 5 is the target, so a file that already has it would run no step and is not listed.
INSTANTIATE_TEST_SUITE_P(StartVersions, Migrations, ::testing::Values(1, 2, 3, 4));

class MigratedRows : public DatabaseFixture {};

TEST_F(MigratedRows, Version2RowsAreConvertedFieldByField) {
    {
        VersionFixture fixture(dbPath(), 2);
        fixture.addVersion2Rows();
    }
    const auto nodes = onWorker([](Connection& c) { return selectWhere<OutboundHandlersTable>(c); });
    ASSERT_EQ(nodes.size(), 1);
    const auto& node = nodes.front();
    EXPECT_EQ(node.id, 7);
    ASSERT_TRUE(node.config.has_outbound());
    EXPECT_EQ(node.config.outbound().tag(), "tokyo");
    EXPECT_EQ(node.config.outbound().port(), 8443u);
    EXPECT_FALSE(node.selected);
    EXPECT_EQ(node.ok, 0);
    EXPECT_EQ(node.ping, 0);
    EXPECT_EQ(node.speed, 0.0);
    EXPECT_EQ(node.countryCode, "");
    EXPECT_EQ(node.serverIp, "");
    // The reference to subscription 3 must match the id of the subscription read next, so the link
    // between the two tables survives the conversion.
    EXPECT_EQ(node.subId, 3);

    const auto subscription = onWorker([](Connection& c) { return selectWhere<SubscriptionsTable>(c).front(); });
    // Comparing the whole struct catches swapped fields as well as lost ones: the two times, 100
    // and 90, differ on purpose of the check.
    EXPECT_EQ(subscription, (Subscription{.id = 3, .name = "sub", .link = "https://sub.example/a", .remainingData = 1.5,
                                          .endTime = 99, .website = "", .description = "", .lastUpdate = 100,
                                          .lastSuccessUpdate = 90}));

    const auto domains = onWorker([](Connection& c) { return selectWhere<GeoDomainsTable>(c); });
    ASSERT_EQ(domains.size(), 2) << "the two encodings of one domain are stored once";
    EXPECT_EQ(domains[0].domainSetName, QString::fromUtf8("自定义代理"));
    EXPECT_EQ(domains[0].geoDomain.value(), "proxied.example");
    EXPECT_EQ(domains[1].domainSetName, QString::fromUtf8("自定义直连"));
    const QStringList logs = recorder.logs();
    // The counts follow the merge: 3 old rows are saved, the two that encode the same domain
    // become one, and 2 are restored.
    EXPECT_TRUE(logs.contains("debug Saving 3 geo domains before migration"));
    EXPECT_TRUE(logs.contains("debug Restored 2 geo domains"));
    EXPECT_TRUE(logs.contains("debug Saving 1 outbound handlers before migration"));

    const auto apps = onWorker([](Connection& c) { return selectWhere<AppsTable>(c); });
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].appSetName, QString::fromUtf8("代理"));
    // The length 4 counts the byte 0x89 and the letters P, N and G. The hex escape ends before P,
    // which is not a hex digit.
    EXPECT_EQ(apps[0].icon, QByteArray("\x89PNG", 4)) << "icons are kept";
    const auto cidrs = onWorker([](Connection& c) { return selectWhere<CidrsTable>(c); });
    ASSERT_EQ(cidrs.size(), 1);
    EXPECT_EQ(cidrs[0].ipSetName, QString::fromUtf8("自定义直连"));
    EXPECT_EQ(cidrs[0].cidr.prefix(), 8u);
    // The sets the rows now name exist after the open, so the foreign keys hold.
    EXPECT_EQ(onWorker([](Connection& c) { return queryInt(c, "SELECT count(*) FROM pragma_foreign_key_check"); }), 0);
}

// Two servers go in and one of them has a password, so the logged number must be 1 and not the row
// count of 2.
TEST_F(MigratedRows, Version1DropsCredentialColumnsAndSaysHowManyRowsHadThem) {
    {
        VersionFixture fixture(dbPath(), 1);
        fixture.insert("ssh_servers", {"name", "address", "storage_key", "auth_method", "password"},
                       {QString("a"), QString("h"), QString("k"), std::int64_t{0}, QString("secret")});
        fixture.insert("ssh_servers", {"name", "address", "storage_key", "auth_method"},
                       {QString("b"), QString("h"), QString("k2"), std::int64_t{1}});
    }
    const auto servers = onWorker([](Connection& c) { return selectWhere<SshServersTable>(c); });
    EXPECT_EQ(servers.size(), 2);
    EXPECT_TRUE(recorder.logs().contains(
        "debug Dropping the credential columns of ssh_servers; 1 rows had values in them"));
    // The log may tell how many rows had credentials but must not repeat a value, so the whole log
    // is searched for the stored password.
    EXPECT_FALSE(recorder.logs().join("\n").contains("secret"));
    EXPECT_EQ(onWorker([](Connection& c) {
                  return queryInt(c, "SELECT count(*) FROM pragma_table_info('ssh_servers') WHERE name = 'password'");
              }),
              0);
}

TEST_F(MigratedRows, Version4RouteModesGetDnsRulesAndSetsTheirOppositeName) {
    {
        VersionFixture fixture(dbPath(), 4);
        fixture.addVersion4Rows();
    }
    const auto modes = onWorker([](Connection& c) { return selectWhere<CustomRouteModesTable>(c); });
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].dnsRules.rules_size(), 0);
    const auto& rules = modes[1].dnsRules;
    // The size is asserted before the rules are indexed, because reading a protobuf repeated field
    // past its end is undefined. Rules are then checked by position, which makes their order part
    // of the expected result.
    ASSERT_EQ(rules.rules_size(), 3);
    EXPECT_EQ(rules.rules(0).rulename(), "代理域名(proxy domains) A/AAAA");
    EXPECT_EQ(rules.rules(0).dnsservername(), "Fake DNS Server");
    EXPECT_TRUE(rules.rules(0).fakeenabled());
    ASSERT_EQ(rules.rules(0).includedtypes_size(), 2);
    EXPECT_EQ(rules.rules(0).includedtypes(1), x::DnsType_AAAA);
    EXPECT_EQ(rules.rules(1).dnsservername(), "Default Proxy DNS Server");
    ASSERT_EQ(rules.rules(1).domaintags_size(), 2);
    EXPECT_EQ(rules.rules(1).domaintags(1), "自定义代理");
    EXPECT_EQ(rules.rules(2).rulename(), "直连域名(direct domains)");
    EXPECT_EQ(rules.rules(2).domaintags_size(), 0);
    EXPECT_FALSE(rules.rules(2).fakeenabled());

    // Reads one set by its name. front() needs a match, so this is meant for names that the
    // version 4 rows contain.
    auto set = [&](const char* name) {
        return onWorker([name](Connection& c) {
            return selectWhere<GreatDomainSetsTable>(c, Condition::equals("name", QString(name))).front();
        });
    };
    EXPECT_EQ(set("black").oppositeName, QString("white"));
    EXPECT_EQ(set("plain").oppositeName, QString("")) << "empty text, not null";
}

// One upgrade that has to fail: the version to start from, a change that damages the file once its
// rows are in, and a text expected in the error.
struct FailingUpgrade {
    // Becomes part of the generated test name, where googletest accepts letters, digits and
    // underscores, so no spaces or dashes.
    const char* name;
    int version;
    std::function<void(VersionFixture&)> spoil;
    const char* error;
};

class FailedUpgrades : public DatabaseFixture, public ::testing::WithParamInterface<FailingUpgrade> {};

TEST_P(FailedUpgrades, LeaveTablesRowsAndVersionAsTheyWere) {
    QString before;
    int versionBefore = 0;
    {
        VersionFixture fixture(dbPath(), GetParam().version);
        // The rows must be in before spoil runs: its UPDATE statements would change nothing in an
        // empty table, and the upgrade would then have no bad value to fail on.
        if (GetParam().version == 2) fixture.addVersion2Rows();
        if (GetParam().version == 4) fixture.addVersion4Rows();
        GetParam().spoil(fixture);
        // Taken after spoil, since spoil can change what must be preserved: in the
        // negative_version case the version to find again at the end is -1, not 2.
        before = schemaDump(fixture.connection());
        versionBefore = fixture.connection().userVersion();
    }
    try {
        // The task itself is trivial; asking for it makes the file open, and the upgrade error
        // comes out of the wait.
        onWorker([](Connection& c) { return c.userVersion(); });
        FAIL() << "the run should fail";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().error)) << e.text().toStdString();
    }
    ASSERT_EQ(recorder.reports().size(), 1);
    EXPECT_TRUE(recorder.reports().front().startsWith("onUpgrade: "));
    // The database is released before a second connection reads the file, so the dump shows what
    // remained on disk.
    m_database.reset();
    auto raw = rawConnection();
    EXPECT_EQ(schemaDump(*raw), before);
    EXPECT_EQ(raw->userVersion(), versionBefore);
}

// The three cases fail for different reasons: a node configuration that cannot be read, a JSON
// object where a list is expected, and a start version that no step handles.
INSTANTIATE_TEST_SUITE_P(
    All, FailedUpgrades,
    ::testing::Values(
        FailingUpgrade{"corrupt_node_blob", 2,
                       [](VersionFixture& f) { f.exec("UPDATE outbound_handlers SET config = x'ffffffffff'"); }, ""},
        FailingUpgrade{"route_mode_list_not_an_array", 4,
                       [](VersionFixture& f) { f.exec("UPDATE custom_route_modes SET domain_sets_proxy_dns = '{}'"); },
                       "not a JSON array"},
        FailingUpgrade{"negative_version", 2, [](VersionFixture& f) { f.connection().setUserVersion(-1); },
                       "Unknown migration from -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the same damage as the corrupt_node_blob case but looks at the log. The line naming the
// item has to appear once, even though the error goes on to fail the whole run.
TEST_F(MigratedRows, ACorruptNodeIsLoggedUnderItsItem) {
    {
        VersionFixture fixture(dbPath(), 2);
        fixture.addVersion2Rows();
        fixture.exec("UPDATE outbound_handlers SET config = x'ffffffffff'");
    }
    EXPECT_THROW(onWorker([](Connection& c) { return c.userVersion(); }), AppError);
    EXPECT_EQ(recorder.count(recorder.logs(), "error Error migrating outboundHandlers"), 1);
}

} // namespace
