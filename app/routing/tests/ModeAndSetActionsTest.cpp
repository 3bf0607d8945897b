// Route modes, DNS servers and sets written against the development core: which reach the
// running core, which wait for its next start, and which are refused.
#include "RoutingStackFixture.h"

#include "ConnectionController.h"
#include "DnsServers.h"
#include "SetResults.h"
#include "SettingsStore.h"

#include "AppDatabase.h"
#include "TableOps.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QCoroTask>
#include <QJsonArray>

namespace routing::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;

// Adds the steps shared by the route mode tests: creating a mode, making it the active one, and
// reading which rules the core was last started with.
class ModeAndSetActionsTest : public RoutingStackFixture {
protected:
    // The rule names of the router the last Start carried.
    QStringList startedRuleNames() {
        QStringList names;
        // Takes the latest start, because a restart adds another to the journal. At least one
        // start must have been recorded before this is called.
        const QJsonObject router = requests(QStringLiteral("Start")).back()[QStringLiteral("router")].toObject();
        for (const auto& rule : router[QStringLiteral("rules")].toArray())
            names << rule.toObject()[QStringLiteral("ruleName")].toString();
        return names;
    }
    db::CustomRouteMode addMode(const QString& name) {
        // The new mode is built from the black default, which is where its first rules come from.
        const auto row = engine::testing::runTask(
            m_routeModes->add(NewRouteModeChoice{name, settings::DefaultRouteMode::black}));
        // A failed add is recorded, and an empty row is returned so that the caller does not
        // dereference a missing one.
        EXPECT_TRUE(row.has_value());
        return row.value_or(db::CustomRouteMode{});
    }
    void makeActive(const db::CustomRouteMode& row) {
        // The mode is switched by an event to the connection, not by writing the setting, so the
        // tests take the same path as a change made while running.
        stack().connection().add(core::RoutingModeChanged{toCoreRouteMode(row)});
        // The setting follows the event later, so it is waited for. An assertion that fails here
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(processEventsUntil([&] { return stack().settings().routingMode() == settings::RoutingMode(row.name); }));
    }
};

TEST_F(ModeAndSetActionsTest, SavingTheActiveCustomModeRestartsTheCoreWithItsRules) {
    db::CustomRouteMode mode = addMode(QStringLiteral("我的模式"));
    // The 11 rules come from the default the mode was built from. The rule added below is the
    // twelfth.
    ASSERT_EQ(mode.routerConfig.rules_size(), 11);
    makeActive(mode);
    connect();
    // Pins down the starting point, since the counts of 3 and 5 below include this first start.
    ASSERT_EQ(coreChanges(), QStringList{QStringLiteral("Start")});

    // This changes only the local copy. The core can learn of the rule through save alone.
    auto* rule = mode.routerConfig.mutable_rules()->Add();
    rule->set_rulename("新规则");
    rule->add_domaintags("自定义代理");
    rule->set_outboundtag("direct");
    EXPECT_TRUE(engine::testing::runTask(m_routeModes->save(mode)));
    // The first start plus the stop and start of one restart make 3.
    ASSERT_TRUE(processEventsUntil([this] { return coreChanges().size() == 3; }));
    // The start is recorded before the connection is back up, so the status needs a wait of its
    // own.
    ASSERT_TRUE(processEventsUntil([this] { return stack().connection().state().status == core::XStatus::connected; }));
    EXPECT_EQ(coreChanges(), (QStringList{"Start", "Stop", "Start"}));
    EXPECT_TRUE(startedRuleNames().contains(QStringLiteral("新规则")));
    // The restarted core's set watch has compared the rows with its start.
    ASSERT_TRUE(processEventsUntil([this] { return coreGeoDigest() == freshGeoDigest(); }));
    // Gives whatever is still pending from the first restart time to run, so that what follows
    // belongs to the removal.
    engine::testing::processEventsFor();

    // The mode being removed is the one in use, so the core cannot simply go on with it.
    EXPECT_TRUE(engine::testing::runTask(m_routeModes->remove(mode)));
    // The three changes so far plus another stop and start make 5.
    ASSERT_TRUE(processEventsUntil([this] { return coreChanges().size() == 5; }));
    ASSERT_TRUE(processEventsUntil([this] { return stack().connection().state().status == core::XStatus::connected; }));
    // With its row gone the mode cannot stay selected, and the setting falls back to the built-in
    // black mode.
    EXPECT_EQ(stack().settings().routingMode(), settings::RoutingMode(settings::DefaultRouteMode::black));
    EXPECT_FALSE(startedRuleNames().contains(QStringLiteral("新规则")));
    EXPECT_TRUE(engine::testing::runTask(m_routeModes->loadAll()).isEmpty());
    // Each restart is said, and nothing else is.
    EXPECT_EQ(shown(), (QStringList{"Reconnected to apply the change", "Reconnected to apply the change"}));
}

TEST_F(ModeAndSetActionsTest, AGeoUpdateBuiltAfterTheActiveModesRowWentWaitsForItsRestart) {
    const db::CustomRouteMode mode = addMode(QStringLiteral("我的模式"));
    makeActive(mode);
    connect();
    // The baseline for the check that the set change below sends no update of its own.
    const int updates = count(QStringLiteral("UpdateGeo"));
    // The row is gone and its notice not yet handled: a set change now builds without the mode.
    execSql(QStringLiteral("DELETE FROM custom_route_modes WHERE name = '我的模式'"));
    const auto lists = engine::testing::runTask(m_sets->loadDomainSets());
    // The missing old name means that a new set is added. The set matters only because saving it
    // sets off a geo build.
    EXPECT_TRUE(engine::testing::runTask(
        m_sets->saveSmallDomainSet(lists, std::nullopt, db::AtomicDomainSet{QStringLiteral("新集合"), {}, true})));
    // The running core still uses the deleted mode, so a geo configuration built without that mode
    // does not fit it. The tunnel must stay up, and the update must be held back.
    EXPECT_TRUE(holdsFor([this] { return stack().tunnel().status() == core::YxStatus::connected; }));
    EXPECT_EQ(count(QStringLiteral("UpdateGeo")), updates);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(' ').toStdString();

    // The row was deleted by plain SQL, which tells nobody, so the test sends the notice itself.
    // That fixes the order: the build comes first and the notice second.
    m_notices->customRouteModeDeleted(toCoreRouteMode(mode));
    // The first start was the connect above, so the second one is the restart that the notice
    // caused.
    ASSERT_TRUE(processEventsUntil([this] { return count(QStringLiteral("Start")) == 2; }));
    ASSERT_TRUE(processEventsUntil([this] { return stack().connection().state().status == core::XStatus::connected; }));
    EXPECT_EQ(stack().settings().routingMode(), settings::RoutingMode(settings::DefaultRouteMode::black));
    // The restart carries the set that was held back, so the core catches up with the tables here.
    ASSERT_TRUE(processEventsUntil([this] { return coreGeoDigest() == freshGeoDigest(); }));
    // One message for one restart: the update that was held back is not reported.
    EXPECT_EQ(shown(), QStringList{"Reconnected to apply the change"});
}

TEST_F(ModeAndSetActionsTest, ANewModeIsIgnoredUnderATakenNameAndAnInactiveSaveLeavesTheCoreAlone) {
    const db::CustomRouteMode mode = addMode(QStringLiteral("模式"));
    // The DNS rules, like the router rules, are filled in from the default mode.
    EXPECT_EQ(mode.dnsRules.rules_size(), 3);
    // A taken name yields no row, and the check of the messages at the end shows that nothing is
    // said about it either.
    EXPECT_FALSE(engine::testing::runTask(m_routeModes->add(NewRouteModeChoice{QStringLiteral("模式"), std::nullopt})).has_value());
    connect();
    // The mode was never made active, so saving it writes the row and leaves the running core as
    // it is.
    EXPECT_TRUE(engine::testing::runTask(m_routeModes->save(mode)));
    EXPECT_TRUE(holdsFor([this] { return coreChanges() == QStringList{QStringLiteral("Start")}; }));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ModeAndSetActionsTest, AFailedSaveSendsNoNoticeAndTheStoredRowCanBeReloaded) {
    db::CustomRouteMode mode = addMode(QStringLiteral("模式"));
    makeActive(mode);
    connect();
    // The row was written before this trigger exists, so adding the mode succeeds and only the
    // later save fails.
    execSql(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON custom_route_modes BEGIN "
                           "SELECT RAISE(ABORT, 'database is locked'); END"));
    // Emptying the local copy makes it differ from the row, so the reload below can tell them
    // apart: 11 rules if the save left no trace, 0 if it got through.
    mode.routerConfig.Clear();
    EXPECT_FALSE(engine::testing::runTask(m_routeModes->save(mode)));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("The change was not saved: The database is in use. Try again in a moment; if it keeps "
                                                   "failing, restart Ombrix.\nDetails: database is locked")});
    // The mode is active, so a notice of the change would have shown up here as a stop and a
    // second start.
    EXPECT_TRUE(holdsFor([this] { return coreChanges() == QStringList{QStringLiteral("Start")}; }));
    // Reads by id from the table, which lets an editor drop its unsaved copy after a failed save.
    const auto stored = engine::testing::runTask(m_routeModes->reload(mode.id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->routerConfig.rules_size(), 11);
}

TEST_F(ModeAndSetActionsTest, AnEditedSmallDomainSetIsStoredWithTheBloomFilterWhateverItHadBefore) {
    // The rows are inserted by SQL so that both values of the flag exist beforehand, whatever the
    // editor itself would write.
    execSql(QStringLiteral("INSERT INTO atomic_domain_sets (name, use_bloom_filter) VALUES ('off', 0), ('on', 1), ('old', 0)"));
    // Loads the lists again on each call, so it shows what is stored now and not what was loaded
    // before the save. An unknown name gives nullopt.
    const auto storedNamed = [this](const QString& name) -> std::optional<db::AtomicDomainSet> {
        for (const auto& set : engine::testing::runTask(m_sets->loadDomainSets()).small)
            if (set.name == name) return set;
        return std::nullopt;
    };
    // Kept under its name, and renamed: both write the row the editor built.
    for (const auto& [name, savedAs] : {std::pair{"off", "off"}, std::pair{"on", "on"}, std::pair{"old", "new"}}) {
        SCOPED_TRACE(std::string(name) + " -> " + savedAs);
        const QString oldName = QString::fromLatin1(name);
        // The form starts from the stored row, so the old flag has its chance to be carried over.
        AtomicDomainSetForm form = atomicDomainSetFormOf(storedNamed(oldName));
        form.name = QString::fromLatin1(savedAs);
        // The code is only pending in the form. buildAtomicDomainSet takes it in all the same,
        // which is why one code is expected below.
        form.pendingCode = QStringLiteral("steam");
        const auto edited = buildAtomicDomainSet(form);
        ASSERT_TRUE(edited);
        // Loaded again in each round, because the save of the round before changed the sets.
        const auto lists = engine::testing::runTask(m_sets->loadDomainSets());
        // The old name says which row is being edited. For the third pair it differs from the name
        // in the set, which makes the save a rename.
        ASSERT_TRUE(engine::testing::runTask(m_sets->saveSmallDomainSet(lists, oldName, *edited)));
        const auto saved = storedNamed(form.name);
        ASSERT_TRUE(saved);
        // Two of the three rows began with 0, so for them the save must have switched the flag on.
        EXPECT_TRUE(saved->useBloomFilter);
        ASSERT_TRUE(saved->geositeConfig);
        EXPECT_EQ(saved->geositeConfig->codes_size(), 1);
    }
    EXPECT_TRUE(shown().isEmpty()) << shown().join(' ').toStdString();
}

TEST_F(ModeAndSetActionsTest, DnsServerChangesWaitForTheNextStartAndNamesStayUnique) {
    connect();
    const auto defaults = engine::testing::runTask(m_dnsServers->loadStored());
    // The default servers are not rows, so the table is empty until the user adds one.
    EXPECT_TRUE(defaults.isEmpty());
    x::DnsServerConfig config;
    config.set_name("我的DNS");
    config.mutable_plaindnsserver()->add_addresses("9.9.9.9:53");
    // The built-in servers are put into the lists by hand, since a new name may not repeat one of
    // theirs either and loadStored does not return them.
    const QList<db::DnsServer> builtIn = defaultDnsServers();
    const auto stored = engine::testing::runTask(m_dnsServers->add(config, builtIn));
    ASSERT_TRUE(stored.has_value());
    config.set_name("另一个");
    // The list already contains the first server, so the second is checked against what an editor
    // would show by now.
    const auto other = engine::testing::runTask(m_dnsServers->add(config, builtIn + QList<db::DnsServer>{*stored}));
    ASSERT_TRUE(other.has_value());
    const QList<db::DnsServer> entries = builtIn + QList<db::DnsServer>{*stored, *other};

    config.set_name("改过的");
    // The edit is given the id, so the entry is found although its name is the very thing that
    // changes. Its own old entry is in the list and must not get in the way.
    EXPECT_TRUE(engine::testing::runTask(m_dnsServers->edit(stored->id, config, entries)).has_value());
    // Two adds and one edit have gone by, and the core has seen nothing but its start.
    EXPECT_TRUE(holdsFor([this] { return coreChanges() == QStringList{QStringLiteral("Start")}; }));
    EXPECT_TRUE(shown().isEmpty());

    struct Clash {
        const char* name;
        QList<db::DnsServer> list;
    };
    // A built-in name, another entry's, and one the list has not loaded yet: the table's own
    // refusal is shown the same way.
    for (const Clash& clash : {Clash{"Fake DNS Server", entries}, Clash{"另一个", entries},
                               Clash{"另一个", builtIn}}) {
        SCOPED_TRACE(clash.name);
        // Cleared in each round, so that the single message expected below belongs to this clash.
        stack().messages.shown.clear();
        config.set_name(clash.name);
        EXPECT_FALSE(engine::testing::runTask(m_dnsServers->edit(stored->id, config, clash.list)).has_value());
        EXPECT_EQ(shown(), QStringList{QStringLiteral("Duplicate DNS server name")});
    }
    // The refused edits must leave the table as it was: two rows, and the first still under the
    // name that was accepted earlier.
    const auto rows = engine::testing::runTask(m_dnsServers->loadStored());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, QStringLiteral("改过的"));
}

// A dangling name would fail the watch's next build, and the core would be stopped.
class ReferencedSetTest : public ModeAndSetActionsTest {
protected:
    // Tries to delete the set and then to rename it, expecting the same refusal each time. The
    // referring rows must be written before the call, because it connects at once and then allows
    // no change to the core beyond that one start.
    void expectKept(SetKind kind, const QString& name, const QString& referrer) {
        connect();
        const QString refused = QStringLiteral("The set is used by “%1” and cannot be renamed or deleted").arg(referrer);
        EXPECT_FALSE(engine::testing::runTask(m_sets->deleteSet(kind, name)));
        EXPECT_EQ(shown(), QStringList{refused});
        stack().messages.shown.clear();
        // Starts as true, so the test passes only if a save has really reported a refusal.
        bool renamed = true;
        if (kind == SetKind::smallDomain) {
            const auto lists = engine::testing::runTask(m_sets->loadDomainSets());
            // A rename is a save under another name with the old one given beside it. The changed
            // name alone must be enough for the refusal.
            renamed = engine::testing::runTask(m_sets->saveSmallDomainSet(lists, name, db::AtomicDomainSet{name + "2", {}, true}));
        } else {
            // Every kind other than a small domain set is treated as a small IP set here, and the
            // tests pass only these two.
            const auto lists = engine::testing::runTask(m_sets->loadIpSets());
            renamed = engine::testing::runTask(m_sets->saveSmallIpSet(lists, name, db::AtomicIpSet{name + "2", false, {}}));
        }
        EXPECT_FALSE(renamed);
        EXPECT_EQ(shown(), QStringList{refused});
        EXPECT_TRUE(holdsFor([this] { return coreChanges() == QStringList{QStringLiteral("Start")}; }));
        EXPECT_EQ(stack().tunnel().status(), core::YxStatus::connected);
    }
};

TEST_F(ReferencedSetTest, ASmallDomainSetThatALargeSetNamesStays) {
    auto lists = engine::testing::runTask(m_sets->loadDomainSets());
    ASSERT_TRUE(engine::testing::runTask(m_sets->saveSmallDomainSet(lists, std::nullopt, db::AtomicDomainSet{"mine", {}, true})));
    // Loaded again so that the lists contain the new small set when the large one that names it is
    // saved.
    lists = engine::testing::runTask(m_sets->loadDomainSets());
    x::GreatDomainSetConfig large;
    large.set_name("big");
    large.add_innames("mine");
    ASSERT_TRUE(engine::testing::runTask(m_sets->saveLargeDomainSet(lists, std::nullopt, large)));
    // The referrer is given as the user reads it in the message, which for a large set is just its
    // name.
    expectKept(SetKind::smallDomain, QStringLiteral("mine"), QStringLiteral("big"));
}

TEST_F(ReferencedSetTest, AnIpSetThatACustomModesRuleNamesStays) {
    const auto lists = engine::testing::runTask(m_sets->loadIpSets());
    ASSERT_TRUE(engine::testing::runTask(m_sets->saveSmallIpSet(lists, std::nullopt, db::AtomicIpSet{"ips", false, {}})));
    // The mode is never made active. A reference from a stored mode is enough to protect the set,
    // since that mode can be chosen later.
    db::CustomRouteMode mode = addMode(QStringLiteral("mode"));
    auto* rule = mode.routerConfig.mutable_rules()->Add();
    rule->set_rulename("rule");
    rule->add_dstiptags("ips");
    rule->set_outboundtag("direct");
    // The reference has to be in the table before the delete is tried. The rule added above exists
    // only in the local copy until then.
    ASSERT_TRUE(engine::testing::runTask(m_routeModes->save(mode)));
    // For a mode the message names the rule as well, so the user can find the place that uses the
    // set.
    expectKept(SetKind::smallIp, QStringLiteral("ips"), QStringLiteral("mode / rule"));
}

TEST_F(ModeAndSetActionsTest, SetsOfEachKindReachTheCoreAndBuiltInsStay) {
    connect();
    // The lists are loaded again after each save, so every save is checked against the sets stored
    // by then.
    auto domainLists = engine::testing::runTask(m_sets->loadDomainSets());
    EXPECT_TRUE(engine::testing::runTask(m_sets->saveSmallDomainSet(domainLists, std::nullopt,
                                                          db::AtomicDomainSet{QStringLiteral("小"), {}, true})));
    domainLists = engine::testing::runTask(m_sets->loadDomainSets());
    x::GreatDomainSetConfig large;
    large.set_name("大");
    large.add_innames("小");
    EXPECT_TRUE(engine::testing::runTask(m_sets->saveLargeDomainSet(domainLists, std::nullopt, large)));
    // Renaming the small set while the large one names it is refused; the large one goes first.
    domainLists = engine::testing::runTask(m_sets->loadDomainSets());
    // Gives up the reference to the small set for a built-in one, so that the only thing wrong
    // with this edit is the next line.
    large.set_innames(0, "黑名单代理");
    large.add_exnames("大");  // reaches itself
    // The set would exclude itself. The refused edit leaves the stored set alone, and that one
    // still names the small set.
    EXPECT_FALSE(engine::testing::runTask(m_sets->saveLargeDomainSet(domainLists, QStringLiteral("大"), large)));
    EXPECT_EQ(shown().size(), 1);
    // The order is forced: the small set can go only once the large set naming it is gone.
    EXPECT_TRUE(engine::testing::runTask(m_sets->deleteSet(SetKind::largeDomain, QStringLiteral("大"))));
    EXPECT_TRUE(engine::testing::runTask(m_sets->deleteSet(SetKind::smallDomain, QStringLiteral("小"))));

    // The digests agree again once both sets are deleted, which shows that the core has caught up.
    ASSERT_TRUE(processEventsUntil([this] { return coreGeoDigest() == freshGeoDigest(); }));
    // Each change above has a build of its own, and the last may reach the core after the
    // first already carried everything: the count has to rest before it is the baseline.
    int updates = count(QStringLiteral("UpdateGeo"));
    // Each round watches the count for half a second. If it moved, the new count is taken and the
    // wait starts again, for up to 60 rounds or about 30 seconds.
    for (int round = 0; round < 60 && !holdsFor([&] { return count(QStringLiteral("UpdateGeo")) == updates; },
                                                  std::chrono::milliseconds(500));
         ++round)
        updates = count(QStringLiteral("UpdateGeo"));
    // The exact number is left open, because changes close together may share an update.
    EXPECT_GE(updates, 1);

    auto apps = engine::testing::runTask(m_sets->loadAppSets());
    EXPECT_TRUE(engine::testing::runTask(m_sets->saveAppSet(apps, std::nullopt, QStringLiteral("游戏"))));
    EXPECT_TRUE(holdsFor([&] { return count(QStringLiteral("UpdateGeo")) == updates; }));  // app_sets is not watched
    apps = engine::testing::runTask(m_sets->loadAppSets());
    // The lists were loaded after the first save, so the name is already taken and this one is
    // refused with a message.
    EXPECT_FALSE(engine::testing::runTask(m_sets->saveAppSet(apps, std::nullopt, QStringLiteral("游戏"))));
    // The app set is found by its old name and stored under the new one.
    EXPECT_TRUE(engine::testing::runTask(m_sets->saveAppSet(apps, QStringLiteral("游戏"), QStringLiteral("游戏2"))));
    // The rename reaches the watch of apps through the cascade.
    EXPECT_TRUE(reachesAndStays([&] { return count(QStringLiteral("UpdateGeo")) == updates + 1; }));

    // One built-in set of each of three kinds. Their names are in every fresh database, and none
    // of them may be deleted.
    for (const auto& [kind, name] : {std::pair{SetKind::smallDomain, "自定义代理"}, std::pair{SetKind::largeIp, "黑名单代理"},
                                     std::pair{SetKind::app, "代理"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::testing::runTask(m_sets->deleteSet(kind, QString::fromUtf8(name))));
    }
    apps = engine::testing::runTask(m_sets->loadAppSets());
    // Renaming a built-in set is refused just like deleting it.
    EXPECT_FALSE(engine::testing::runTask(m_sets->saveAppSet(apps, QStringLiteral("直连"), QStringLiteral("直连2"))));
    EXPECT_EQ(coreGeoDigest(), freshGeoDigest());
    EXPECT_EQ(stack().tunnel().status(), core::YxStatus::connected);
    // Only two of the refusals are explained to the user, the set that reaches itself and the
    // duplicate name. Those for the built-in sets return false without a message.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("A large set cannot include itself, directly or through other sets"),
                                   QStringLiteral("Set name cannot be duplicated")}));
}

} // namespace
} // namespace routing::testing
