#include "DatabaseFixture.h"
#include "Manager.h"
#include "SqlError.h"
#include "TestSupport.h"

using namespace db;
using namespace db::testing;
using engine::AppError;
using engine::testing::holdsFor;
using engine::testing::reachesAndStays;

namespace {

x::common::geo::Domain domain(const std::string& value) {
    x::common::geo::Domain d;
    d.set_value(value);
    return d;
}

class Managers : public DatabaseFixture {
protected:
    AppDatabaseManagers managers() { return AppDatabaseManagers(database()); }
    template <typename T>
    T wait(QCoro::Task<T> task) {
        return awaitTask(std::move(task));
    }
    // Emissions of a live query over one table after the initial one.
    struct Watch {
        int count = 0;
        engine::Subscription subscription;
    };
    std::unique_ptr<Watch> watch(const QString& table) {
        auto w = std::make_unique<Watch>();
        w->subscription = database().watch<int>({table}, [](Connection&) { return 0; }).subscribe([p = w.get()](const int&) {
            ++p->count;
        });
        EXPECT_TRUE(reachesAndStays([p = w.get()] { return p->count == 1; })) << "one initial emission";
        w->count = 0;
        return w;
    }
};

TEST_F(Managers, WhereAndsConditionsAndLeavesTheEarlierManagerAlone) {
    const auto byName = managers().dnsServers().where([](const auto& f) { return f.dnsServerNameFilter("a"); });
    const auto both = byName.where([](const auto& f) { return f.dnsServerIdFilter(3); });
    EXPECT_EQ(byName.condition().sql(), "\"name\" = ?");
    EXPECT_EQ(both.condition().sql(), "(\"name\" = ?) AND (\"id\" = ?)");
    EXPECT_EQ(both.condition().values().size(), 2u);
}

TEST_F(Managers, FetchSingleAndSingleOrNoneByRowCount) {
    auto servers = managers().dnsServers();
    const auto missing = servers.where([](const auto& f) { return f.dnsServerNameFilter("none"); });
    EXPECT_THROW(wait(missing.fetchSingle()), AppError);
    EXPECT_FALSE(wait(missing.fetchSingleOrNone()).has_value());

    const auto id = wait(servers.managerCreate(DnsServersCompanion::insert("a", {})));
    wait(servers.managerCreate(DnsServersCompanion::insert("b", {})));
    const auto one = servers.where([id](const auto& f) { return f.dnsServerIdFilter(id); });
    EXPECT_EQ(wait(one.fetchSingle()).name, "a");
    EXPECT_EQ(wait(one.fetchSingleOrNone())->name, "a");
    EXPECT_THROW(wait(servers.fetchSingle()), AppError);
    EXPECT_THROW(wait(servers.fetchSingleOrNone()), AppError);
    EXPECT_EQ(wait(servers.fetchAll()).size(), 2);
}

TEST_F(Managers, UpdatesAndDeletesReportOnlyWhenRowsChanged) {
    auto modes = managers().customRouteModes();
    auto w = watch("custom_route_modes");
    const auto id = wait(modes.managerCreate(CustomRouteModesCompanion::insert("m", {})));
    EXPECT_TRUE(reachesAndStays([&] { return w->count == 1; }));
    EXPECT_EQ(w->count, 1) << "an insert always reports";

    EXPECT_EQ(wait(modes.updateMatching({})), 0) << "no present field";
    const auto nobody = modes.where([](const auto& f) { return f.customRouteModeNameFilter("nobody"); });
    EXPECT_EQ(wait(nobody.updateMatching({.name = QString("x")})), 0);
    EXPECT_EQ(wait(nobody.deleteMatching()), 0);
    workerCaughtUp();
    EXPECT_TRUE(holdsFor([&] { return w->count == 1; }));
    EXPECT_EQ(w->count, 1);

    x::DnsRules rules;
    rules.add_rules()->set_rulename("r");
    const auto byId = modes.where([id](const auto& f) { return f.customRouteModeIdFilter(id); });
    EXPECT_EQ(wait(byId.updateMatching({.routerConfig = x::RouterConfig{}, .dnsRules = rules})), 1);
    EXPECT_EQ(wait(byId.fetchSingle()).dnsRules.rules(0).rulename(), "r");
    EXPECT_TRUE(reachesAndStays([&] { return w->count == 2; }));
    EXPECT_EQ(w->count, 2);
}

TEST_F(Managers, DeleteWithoutConditionTakesEveryRow) {
    auto sets = managers().appSets();
    wait(sets.managerCreate(AppSetsCompanion::insert("extra")));
    EXPECT_EQ(wait(sets.deleteMatching()), 3);  // the two built-in sets too
    EXPECT_TRUE(wait(sets.fetchAll()).isEmpty());
}

TEST_F(Managers, DuplicateNameOnCreateIsAUniqueViolation) {
    auto modes = managers().customRouteModes();
    wait(modes.managerCreate(CustomRouteModesCompanion::insert("m", {})));
    try {
        wait(modes.managerCreate(CustomRouteModesCompanion::insert("m", {})));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), kConstraintUnique);
    }
    EXPECT_EQ(wait(modes.fetchAll()).size(), 1);
}

TEST_F(Managers, SetEntriesAreSelectedByTheReferencingColumnWithoutAJoin) {
    auto domains = managers().geoDomains();
    wait(domains.managerCreate(GeoDomainsCompanion::insert(domain("a.example"), "GFW")));
    wait(domains.managerCreate(GeoDomainsCompanion::insert(domain("b.example"), "CN")));
    const auto gfw = domains.where([](const auto& f) { return f.geoDomainSetFilter().atomicDomainSetNameFilter("GFW"); });
    EXPECT_EQ(gfw.condition().sql(), "\"domain_set_name\" = ?");
    const auto rows = wait(gfw.fetchAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().geoDomain.value(), "a.example");

    auto cidrs = managers().cidrs();
    const auto custom = cidrs.where([](const auto& f) { return f.cidrIpSetFilter().atomicIpSetNameFilter("CN"); });
    EXPECT_EQ(custom.condition().sql(), "\"ip_set_name\" = ?");
    EXPECT_TRUE(wait(custom.fetchAll()).isEmpty());
}

TEST_F(Managers, RenamingASetThroughItsManagerMovesItsEntries) {
    wait(managers().atomicDomainSets().managerCreate(AtomicDomainSetsCompanion::insert("mine")));
    wait(managers().geoDomains().managerCreate(GeoDomainsCompanion::insert(domain("a.example"), "mine")));
    auto w = watch("geo_domains");
    const auto mine = managers().atomicDomainSets().where([](const auto& f) { return f.atomicDomainSetNameFilter("mine"); });
    EXPECT_EQ(wait(mine.updateMatching({.name = QString("renamed"), .useBloomFilter = true})), 1);
    EXPECT_TRUE(reachesAndStays([&] { return w->count == 1; }));
    EXPECT_EQ(w->count, 1) << "the cascade rule reaches the entries";
    const auto moved = managers().geoDomains().where(
        [](const auto& f) { return f.geoDomainSetFilter().atomicDomainSetNameFilter("renamed"); });
    EXPECT_EQ(wait(moved.fetchAll()).size(), 1);
}

} // namespace

TEST_F(Managers, ServerRowsKeepTheirStorageKeyCountryAndLoginMethod) {
    auto servers = managers().sshServers();
    const auto id = wait(servers.managerCreate(SshServersCompanion::insert("box", "10.0.0.1", "server_box_7", AuthMethod::sshKey)));
    const auto one = servers.where([id](const auto& f) { return f.sshServerIdFilter(id); });
    SshServer row = wait(one.fetchSingle());
    EXPECT_EQ(row.storageKey, "server_box_7");
    EXPECT_EQ(row.authMethod, AuthMethod::sshKey);
    EXPECT_FALSE(row.country.has_value()) << "no country until one is found";

    EXPECT_EQ(wait(one.updateMatching({.name = QString("renamed"), .country = std::optional<QString>("JP")})), 1);
    row = wait(one.fetchSingle());
    EXPECT_EQ(row.name, "renamed");
    EXPECT_EQ(row.storageKey, "server_box_7") << "a rename keeps the storage key";
    EXPECT_EQ(row.country, std::optional<QString>("JP"));
    EXPECT_EQ(wait(one.deleteMatching()), 1);
    EXPECT_TRUE(wait(servers.fetchAll()).isEmpty());
}

TEST_F(Managers, CommonKeyNamesAreUnique) {
    auto keys = managers().commonSshKeys();
    wait(keys.managerCreate({.name = QString("deploy"), .remark = std::optional<QString>("laptop")}));
    try {
        wait(keys.managerCreate(CommonSshKeysCompanion::insert("deploy")));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), kConstraintUnique);
    }
    const auto byName = keys.where([](const auto& f) { return f.commonSshKeyNameFilter("deploy"); });
    EXPECT_EQ(wait(byName.fetchSingle()).remark, std::optional<QString>("laptop"));
}
