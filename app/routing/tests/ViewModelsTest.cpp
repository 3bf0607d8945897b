// The screens' state holders over a real database: lists that change only after a write, the
// selection after a delete, and reads that a later one superseded.
#include "RoutingStackFixture.h"

#include "RouteModeListModel.h"
#include "SetEntriesModel.h"
#include "SetPageModel.h"

#include "AppDatabase.h"
#include "Detach.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QCoroTask>

#include <vector>

namespace routing::testing {
namespace {

using engine::testing::processEventsUntil;
using Domain = x::common::geo::Domain;

// The fixture provides the database, the actions over it, raw SQL and the list of error texts
// shown, which the tests combine to change data behind a model's back.
class ViewModelsTest : public RoutingStackFixture {};

// Runs the call to its end and counts it, so a test can wait for calls whose owner has gone.
template <typename T>
QCoro::Task<> counted(QCoro::Task<T> call, int& ended) {
    // The count rises after the call has finished, and a call that throws is not counted. The
    // counter is held by reference, so it has to outlive every call that was started with it.
    co_await std::move(call);
    ++ended;
}

// Switching sets must cut the model off from the old one, even when the old set changes
// afterwards.
TEST_F(ViewModelsTest, AnEditorFollowsItsSetAndDropsTheOneItLeft) {
    DomainEntriesModel model(database());
    std::vector<DomainEntriesModel::State> seen;
    model.showSet(QStringLiteral("自定义代理"));
    auto subscription = model.states().subscribe([&](const auto& state) { seen.push_back(state); });
    ASSERT_TRUE(processEventsUntil([&] { return model.state().isLoaded; }));
    EXPECT_TRUE(model.state().rows.isEmpty());

    // The row is written past the model, which has to notice the change by itself.
    engine::testing::runTask(m_entries->addDomain(QStringLiteral("自定义代理"), Domain::Full, QStringLiteral("a.example")));
    ASSERT_TRUE(processEventsUntil([&] { return model.state().rows.size() == 1; }));

    model.showSet(QStringLiteral("自定义直连"));
    // This write goes to the set just left. A subscription that was still alive would bring its
    // two rows into the model.
    engine::testing::runTask(m_entries->addDomain(QStringLiteral("自定义代理"), Domain::Full, QStringLiteral("b.example")));
    ASSERT_TRUE(processEventsUntil([&] { return model.state().isLoaded; }));
    // Loaded is not proof that nothing else is on its way, so the event loop runs on to give a
    // late result for the old set the chance to arrive before the checks.
    engine::testing::processEventsFor();
    EXPECT_EQ(model.state().setName, QStringLiteral("自定义直连"));
    EXPECT_TRUE(model.state().rows.isEmpty());
    // Once the new set was asked for, no row of the old one was shown.
    bool switched = false;
    // The flag stays set from the first state that names the new set, so earlier states are passed
    // over and any return to the old name fails.
    for (const auto& state : seen) {
        switched = switched || state.setName == QStringLiteral("自定义直连");
        if (switched) {
            EXPECT_EQ(state.setName, QStringLiteral("自定义直连"));
        }
    }
}

// A set larger than a page shows its head first, then the whole list; nothing else comes between.
TEST_F(ViewModelsTest, ALargeSetShowsItsFirstPageThenEveryRow) {
    // The checks below put the page at 1000 rows, which makes the total 1007. Four padded digits
    // keep each value at nine characters, the length that the single prefix used for all rows
    // depends on.
    const int total = DomainEntriesModel::kFirstPage + 7;
    // Domain{type: Full, value: "d0001.com"...} in its wire form.
    execSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO geo_domains (geo_domain, domain_set_name) "
                           "SELECT CAST(X'08031209' || ('d' || printf('%04d', i) || '.com') AS BLOB), '自定义代理' FROM n")
                .arg(total));
    DomainEntriesModel model(database());
    std::vector<DomainEntriesModel::State> seen;
    auto subscription = model.states().subscribe([&](const auto& state) { seen.push_back(state); });
    model.showSet(QStringLiteral("自定义代理"));
    // States reach subscribers through the event loop: wait for the last one to arrive.
    ASSERT_TRUE(processEventsUntil([&] { return !seen.empty() && seen.back().isLoaded; }));
    // States without rows are left out, since they say nothing about how the rows arrived.
    std::vector<DomainEntriesModel::State> withRows;
    for (const auto& state : seen)
        if (!state.rows.isEmpty()) withRows.push_back(state);
    // On a busy machine the whole list can be ready before the head was shown; then it comes alone.
    ASSERT_GE(withRows.size(), 1u);
    // A third state with rows would mean that something was shown between the head and the whole
    // list.
    ASSERT_LE(withRows.size(), 2u);
    if (withRows.size() == 2) {
        // The head must not claim to be loaded: that flag is how a reader tells a partial list
        // from a full one.
        EXPECT_FALSE(withRows[0].isLoaded);
        ASSERT_EQ(withRows[0].rows.size(), DomainEntriesModel::kFirstPage);
        EXPECT_EQ(withRows[0].rows.front().geoDomain.value(), "d0001.com");
        EXPECT_EQ(withRows[0].rows.back().geoDomain.value(), "d1000.com");
    }
    EXPECT_TRUE(withRows.back().isLoaded);
    ASSERT_EQ(withRows.back().rows.size(), total);
    // Row 1000 + 7, the last one inserted, so the tail follows the head in the same order.
    EXPECT_EQ(withRows.back().rows.back().geoDomain.value(), "d1007.com");
}

// Covers both outcomes of a delete: another set is left to select, or none is.
TEST_F(ViewModelsTest, DeletingTheSelectedSetSelectsTheFirstRemainingOrNone) {
    SetPageModel page(SetPage::app, *m_sets);
    engine::testing::runTask(page.load());
    // Nothing was selected by hand, so this choice is made by the load.
    EXPECT_EQ(page.state().selected, QStringLiteral("代理"));
    ASSERT_TRUE(engine::testing::runTask(page.saveAppSet(std::nullopt, QStringLiteral("游戏"))));
    page.select(QStringLiteral("游戏"));
    ASSERT_TRUE(engine::testing::runTask(page.deleteSet(SetKind::app, QStringLiteral("游戏"))));
    EXPECT_EQ(page.state().selected, QStringLiteral("代理"));

    // Emptying the table directly makes the next set the only one, and the load has to drop a
    // selection that no longer exists.
    execSql(QStringLiteral("DELETE FROM app_sets"));
    engine::testing::runTask(page.load());
    EXPECT_FALSE(page.state().selected.has_value());
    ASSERT_TRUE(engine::testing::runTask(page.saveAppSet(std::nullopt, QStringLiteral("只有"))));
    page.select(QStringLiteral("只有"));
    ASSERT_TRUE(engine::testing::runTask(page.deleteSet(SetKind::app, QStringLiteral("只有"))));
    EXPECT_FALSE(page.state().selected.has_value());
    EXPECT_TRUE(page.state().appSets.isEmpty());
}

// Runs two writes that the database refuses, one with a general error and one for a duplicate
// name.
TEST_F(ViewModelsTest, AFailedWriteLeavesThePageAsItWasAndShowsWhy) {
    SetPageModel page(SetPage::domain, *m_sets);
    engine::testing::runTask(page.load());
    ASSERT_TRUE(engine::testing::runTask(page.saveSmallDomainSet(std::nullopt, db::AtomicDomainSet{"mine", {}, true})));
    page.select(QStringLiteral("mine"));
    // The copy includes the selection, so the comparisons below also catch a failed delete that
    // moved it.
    const SetPageState before = page.state();
    // The trigger makes SQLite itself refuse the delete with this message, so the error takes the
    // same path through the code as a real one.
    execSql(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON atomic_domain_sets BEGIN "
                           "SELECT RAISE(ABORT, 'disk I/O error'); END"));
    EXPECT_FALSE(engine::testing::runTask(page.deleteSet(SetKind::smallDomain, QStringLiteral("mine"))));
    EXPECT_EQ(page.state(), before);
    // Comparing the whole list also proves that the failure was shown once and not repeated.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("The change was not saved: The disk could not be read or written. Check the disk and "
                                                   "try again.\nDetails: disk I/O error")});
    // A name the table already holds, which the page's lists did not know: the same-name text.
    execSql(QStringLiteral("INSERT INTO atomic_domain_sets (name) VALUES ('elsewhere')"));
    EXPECT_FALSE(engine::testing::runTask(page.saveSmallDomainSet(std::nullopt, db::AtomicDomainSet{"elsewhere", {}, true})));
    EXPECT_EQ(page.state(), before);
    // The text of the earlier failure is still in the list, so just the newest is compared.
    EXPECT_EQ(shown().back(), QStringLiteral("Set name cannot be duplicated"));
}

// Two loads overlap with an insert between them, and the older answer must not reach the screen.
TEST_F(ViewModelsTest, ASupersededLoadOfTheRouteModesIsDropped) {
    ASSERT_TRUE(engine::testing::runTask(m_routeModes->add(NewRouteModeChoice{QStringLiteral("A"), std::nullopt})).has_value());
    RouteModeListModel list(*m_routeModes);
    std::vector<int> sizesShown;
    // States still loading are skipped because they carry the rows from before the load.
    auto subscription = list.states().subscribe([&](const RouteModeListState& state) {
        if (!state.isLoading) sizesShown.push_back(static_cast<int>(state.customModes.size()));
    });
    // Queued on the worker in this order, before any answer: the first read sees only A.
    engine::detach(list.load(), QStringLiteral("load"));
    engine::detach(database().run([](db::Connection& c) {
        c.exec(QStringLiteral("INSERT INTO custom_route_modes (name, router_config) VALUES ('B', x'')"));
    }), QStringLiteral("insert"));
    // The second load takes its ticket before the first answer is handled, so the first one's
    // ticket 1 is stale once 2 is given out, and its single row is dropped.
    engine::testing::runTask(list.load());
    engine::testing::processEventsFor();
    EXPECT_EQ(list.state().customModes.size(), 2);
    // A leaked first answer would make this 1, 2.
    EXPECT_EQ(sizesShown, std::vector<int>{2});
}

TEST_F(ViewModelsTest, AFailedRouteModeSaveShowsTheStoredRules) {
    RouteModeListModel list(*m_routeModes);
    engine::testing::runTask(list.load());
    // Starting from the white mode gives the new row rules, so there is one to remove below.
    // Adding a row does not choose it, as the check on the chosen mode shows.
    engine::testing::runTask(list.add(NewRouteModeChoice{QStringLiteral("模式"), settings::DefaultRouteMode::white}));
    ASSERT_EQ(list.state().customModes.size(), 1);
    EXPECT_EQ(list.state().chosen, ChosenRouteMode(settings::DefaultRouteMode::black));
    db::CustomRouteMode edited = list.state().customModes.front();
    const int storedRules = edited.routerConfig.rules_size();
    // The edit is made on a copy; the model's own row keeps its rules until a save succeeds.
    edited.routerConfig.mutable_rules()->RemoveLast();
    // Updates are refused but reads still work, so the model can fetch the stored row after the
    // failed save.
    execSql(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON custom_route_modes BEGIN "
                           "SELECT RAISE(ABORT, 'database is locked'); END"));
    engine::testing::runTask(list.save(edited));
    EXPECT_EQ(list.state().customModes.front().routerConfig.rules_size(), storedRules);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("The change was not saved: The database is in use. Try again in a moment; if it keeps "
                                                   "failing, restart Ombrix.\nDetails: database is locked")});

    // The same edit is saved again without the trigger, which shows that the earlier failure left
    // nothing behind that blocks it.
    execSql(QStringLiteral("DROP TRIGGER no_update"));
    engine::testing::runTask(list.save(edited));
    EXPECT_EQ(list.state().customModes.front().routerConfig.rules_size(), storedRules - 1);
    // Chosen before it is removed, so that the fall back to the black mode can be seen.
    list.choose(edited.id);
    engine::testing::runTask(list.remove(edited.id));
    EXPECT_TRUE(list.state().customModes.isEmpty());
    EXPECT_EQ(list.state().chosen, ChosenRouteMode(settings::DefaultRouteMode::black));
}

// Closing a page must neither crash the calls still waiting nor undo the writes they started.
TEST_F(ViewModelsTest, ModelsDestroyedWhileTheirCallsWaitAreLeftAloneAndTheWritesStand) {
    const auto added = [&](const char* name, std::optional<settings::DefaultRouteMode> from) {
        return *engine::testing::runTask(m_routeModes->add(NewRouteModeChoice{QString::fromUtf8(name), from}));
    };
    db::CustomRouteMode edited = added("A", settings::DefaultRouteMode::white);
    const db::CustomRouteMode deleted = added("B", std::nullopt);
    const int storedRules = edited.routerConfig.rules_size();
    // RemoveLast needs at least one element, and the later check for one rule fewer needs a real
    // rule to lose.
    ASSERT_GT(storedRules, 0);
    edited.routerConfig.mutable_rules()->RemoveLast();
    auto modes = std::make_unique<RouteModeListModel>(*m_routeModes);
    auto sets = std::make_unique<SetPageModel>(SetPage::domain, *m_sets);
    // Removing a mode looks its row up in the loaded list and returns early when it is absent, so
    // without this load the delete of B would never reach the database.
    engine::testing::runTask(modes->load());
    engine::testing::runTask(sets->load());
    ASSERT_TRUE(engine::testing::runTask(sets->saveSmallDomainSet(std::nullopt, db::AtomicDomainSet{"old", {}, true})));

    // Every call is waiting on the database when its model goes, as when its page closes.
    int ended = 0;
    engine::detach(counted(modes->load(), ended), QStringLiteral("load modes"));
    engine::detach(counted(modes->add(NewRouteModeChoice{QStringLiteral("C"), std::nullopt}), ended),
                   QStringLiteral("add mode"));
    engine::detach(counted(modes->save(edited), ended), QStringLiteral("save mode"));
    engine::detach(counted(modes->remove(deleted.id), ended), QStringLiteral("remove mode"));
    engine::detach(counted(sets->load(), ended), QStringLiteral("load sets"));
    engine::detach(counted(sets->saveSmallDomainSet(std::nullopt, db::AtomicDomainSet{"new", {}, true}), ended),
                   QStringLiteral("save set"));
    engine::detach(counted(sets->deleteSet(SetKind::smallDomain, QStringLiteral("old")), ended),
                   QStringLiteral("delete set"));
    // The actions belong to the fixture and live on; just the models go, so each call resumes to
    // find its owner gone.
    modes.reset();
    sets.reset();
    // Four calls on the route modes and three on the sets.
    ASSERT_TRUE(processEventsUntil([&] { return ended == 7; }));

    QStringList modeNames;
    // No row can have -1 rules, so the check fails if the edited mode is missing.
    int editedRules = -1;
    for (const db::CustomRouteMode& row : engine::testing::runTask(m_routeModes->loadAll())) {
        modeNames << row.name;
        if (row.id == edited.id) editedRules = row.routerConfig.rules_size();
    }
    // B was deleted and C added, though the model that asked for both was gone by then.
    EXPECT_EQ(modeNames, (QStringList{"A", "C"}));
    EXPECT_EQ(editedRules, storedRules - 1);
    QStringList setNames;
    for (const db::AtomicDomainSet& row : engine::testing::runTask(m_sets->loadDomainSets()).small) setNames << row.name;
    // Membership is checked instead of the full list, so other sets in the table do not matter.
    EXPECT_TRUE(setNames.contains(QStringLiteral("new"))) << setNames.join(u',').toStdString();
    EXPECT_FALSE(setNames.contains(QStringLiteral("old")));
}

} // namespace
} // namespace routing::testing
