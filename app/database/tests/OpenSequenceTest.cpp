/*
 * Checks the steps that opening a database file goes through: creating tables at version 0,
 * migrating an older version, and inserting default data, along with retries and reports when one
 * of them fails. Constructing the database opens nothing, so the tests run a task on it and look
 * at the state that task finds. Hooks are either wrapped, to count calls or commits, or replaced,
 * to fail in a chosen way. Files in a special state are prepared over a raw connection beforehand,
 * and the recorder keeps the logs, pauses and reports for comparison.
 */
#include "DatabaseFixture.h"
#include "DatabaseSlot.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace db;
using namespace db::testing;
using engine::AppError;
using engine::testing::drainEvents;

namespace {

// The counters are atomic because a hook may run on another thread than the test that reads them.
struct HookCounts {
    std::atomic<int> create{0}, migrate{0}, defaults{0};
};

// Wraps the three hooks so that each call is counted before it is passed on, which means a call
// that throws is counted too. The counts are shared, so the test can read them independently of
// the hooks' lifetime.
OpenHooks counted(std::shared_ptr<HookCounts> counts, OpenHooks hooks = standardOpenHooks()) {
    // The originals are copied out first and captured by value. A wrapper that looked up its hook
    // in the struct would find itself there and recurse.
    auto create = hooks.createAllTables;
    auto migrate = hooks.runMigrationSteps;
    auto defaults = hooks.insertDefault;
    hooks.createAllTables = [=](Connection& c) { ++counts->create; create(c); };
    hooks.runMigrationSteps = [=](Connection& c, const DatabaseEnvironment& e, int from, int to) {
        ++counts->migrate;
        migrate(c, e, from, to);
    };
    hooks.insertDefault = [=](Connection& c, const DatabaseEnvironment& e) { ++counts->defaults; defaults(c, e); };
    return hooks;
}

struct FileState {
    int version;
    int foreignKeys;
    QString schema;
};

FileState stateOf(AppDatabase& database) {
    return awaitTask(database.run([](Connection& c) {
        return FileState{c.userVersion(), queryInt(c, "PRAGMA foreign_keys"), schemaDump(c)};
    }));
}

class OpenSequence : public DatabaseFixture {};

TEST_F(OpenSequence, ConstructingTheObjectOpensNothing) {
    auto database = makeDatabase();
    EXPECT_FALSE(QFile::exists(dbPath()));
    // filePath() uses the separators of the platform, which are backslashes on Windows, so the
    // expected path is converted as well.
    EXPECT_EQ(database->filePath(), QDir::toNativeSeparators(dbPath()));
}

TEST_F(OpenSequence, FreshFileOpensAtCurrentVersionWithTheGoldenSchema) {
    const auto state = stateOf(database());
    EXPECT_EQ(state.version, 5);
    EXPECT_EQ(state.foreignKeys, 1);
    const QString golden = readFixture("schema_v5.sql");
    // On a mismatch the actual schema is also written to the temp directory, where it can be
    // compared with the golden file. Failing to write it does not matter, since the comparison
    // below decides the test.
    if (state.schema != golden) {
        QFile out(QDir::temp().filePath("schema_v5.actual.sql"));
        if (out.open(QIODevice::WriteOnly)) out.write(state.schema.toUtf8());
    }
    EXPECT_EQ(state.schema.toStdString(), golden.toStdString());
    EXPECT_TRUE(recorder.reports().isEmpty()) << recorder.reports().join("\n").toStdString();
}

TEST_F(OpenSequence, CurrentFileRunsOnlyTheBeforeOpenHookAndChangesNothing) {
    const auto first = stateOf(database());
    // Closes the first database, so that the second one starts from the file as it was left on
    // disk.
    m_database.reset();
    auto counts = std::make_shared<HookCounts>();
    auto again = makeDatabase(counted(counts));
    const auto second = stateOf(*again);
    EXPECT_EQ(second.schema, first.schema);
    EXPECT_EQ(second.version, 5);
    EXPECT_EQ(counts->create, 0);
    EXPECT_EQ(counts->migrate, 0);
    // Default data is inserted at this open too, not just at creation, so the hook has to cope
    // with rows it wrote earlier.
    EXPECT_EQ(counts->defaults, 1);
}

TEST_F(OpenSequence, CurrentFileWithoutSetNameIndexesGetsThem) {
    {
        // Makes the tables from their own statements, without the separate indexes, and marks the
        // file as version 5. Neither creation nor migration is due for such a file, so the index
        // has to come from a part of the open that runs regardless.
        auto raw = rawConnection();
        for (const auto* table : allTableSpecs()) raw->exec(table->createStatement());
        raw->setUserVersion(5);
    }
    const auto state = stateOf(database());
    EXPECT_TRUE(state.schema.contains("CREATE INDEX \"cidrs_ip_set_name\" ON \"cidrs\" (\"ip_set_name\")"));
}

TEST_F(OpenSequence, NewerFileKeepsItsVersionAndRunsNoStep) {
    {
        auto raw = rawConnection();
        createAllTables(*raw);
        // A table this code does not know must not disturb the open.
        raw->exec("CREATE TABLE from_the_future (x)");
        raw->setUserVersion(7);
    }
    auto counts = std::make_shared<HookCounts>();
    auto database = makeDatabase(counted(counts));
    const auto state = stateOf(*database);
    // The version must stay at 7. If it were lowered to 5, a newer program would later run its
    // upgrade again over tables that already have the newer form.
    EXPECT_EQ(state.version, 7);
    EXPECT_EQ(state.foreignKeys, 1);
    EXPECT_EQ(counts->migrate, 0);
    EXPECT_EQ(counts->create, 0);
    EXPECT_EQ(counts->defaults, 1);
    EXPECT_TRUE(recorder.reports().isEmpty());
}

TEST_F(OpenSequence, FailedCreationLeavesVersionZeroAndIsRetriedAtTheNextStart) {
    {
        auto raw = rawConnection();
        // Tables and indexes share one set of names in SQLite, so an index called dns_servers
        // makes creating the table of that name fail. The version is still 0, so the open tries to
        // create the tables although the file is not empty.
        raw->exec("CREATE TABLE blocker (x); CREATE INDEX dns_servers ON blocker (x);");
    }
    const QString cause = "there is already an index named dns_servers";
    {
        auto database = makeDatabase();
        EXPECT_EQ(stateOf(*database).version, 0);
        // Lets queued events run before the recorded failures are compared.
        drainEvents();
    }
    // Three attempts are logged, with a pause of 100 ms between them and none after the last,
    // hence two entries in sleeps(). The user-facing report still comes once.
    EXPECT_EQ(recorder.count(recorder.logs(), "error onCreate createAll: " + cause), 3);
    EXPECT_EQ(recorder.sleeps(), (std::vector<int>{100, 100}));
    // Each attempt made all tables or none, so the default rows found none to go in.
    const QString noTables = "no such table: outbound_handler_groups";
    EXPECT_EQ(recorder.reports(), (QStringList{"onCreate createAll: " + cause, "insertDefault: " + noTables}));
    // The lead and the raw reason go apart, for the shell to word the reason.
    EXPECT_EQ(recorder.failures(),
              (QStringList{QString::fromUtf8("初始化数据库失败 | Failed to create database tables | ") + cause,
                           QString::fromUtf8("数据库添加默认数据失败 | Failed to insert default data into database | ") +
                               noTables}));
    EXPECT_TRUE(recorder.snackBars().isEmpty());

    // With the obstacle gone, the version of 0 is what makes the next open try creation again, and
    // one attempt is enough.
    rawConnection()->exec("DROP INDEX dns_servers");
    auto counts = std::make_shared<HookCounts>();
    auto database = makeDatabase(counted(counts));
    const auto state = stateOf(*database);
    EXPECT_EQ(state.version, 5);
    EXPECT_EQ(counts->create, 1);
    EXPECT_TRUE(state.schema.contains("CREATE TABLE \"dns_servers\""));
}

// Each commit syncs the file: a fresh file's tables and its default rows take one each.
TEST_F(OpenSequence, FreshFileCommitsTheTablesOnceAndTheDefaultRowsOnce) {
    struct Commits {
        std::atomic<int> total{0};
        // Starts at -1 so that a defaults hook that never ran cannot pass for one that ran without
        // a commit.
        int duringDefaults = -1;
    };
    auto commits = std::make_shared<Commits>();
    OpenHooks hooks = standardOpenHooks();
    const auto create = hooks.createAllTables;
    const auto defaults = hooks.insertDefault;
    hooks.createAllTables = [=](Connection& c) {
        // Creation is the first moment the test gets hold of the connection. From here on SQLite
        // calls the function at each commit, with a plain pointer to the counter; commits is
        // declared before the database and so outlives it.
        sqlite3_commit_hook(
            c.handle(),
            [](void* total) {
                ++*static_cast<std::atomic<int>*>(total);
                // Zero lets the commit go ahead; any other value would turn it into a rollback.
                return 0;
            },
            &commits->total);
        create(c);
    };
    hooks.insertDefault = [=](Connection& c, const DatabaseEnvironment& e) {
        // The difference leaves out the commit of the tables. A result of 0 means the default rows
        // sit in a transaction that is committed after this hook returns.
        const int before = commits->total;
        defaults(c, e);
        commits->duringDefaults = commits->total - before;
    };
    auto database = makeDatabase(hooks);
    const auto state = stateOf(*database);
    EXPECT_EQ(state.version, 5);
    EXPECT_EQ(commits->duringDefaults, 0) << "no default row commits by itself";
    // The tables, the default rows and the user version.
    EXPECT_EQ(commits->total, 3);
    // Makes sure the default rows really arrived; without them the commit counts above would prove
    // little.
    EXPECT_EQ(awaitTask(database->run([](Connection& c) { return queryInt(c, "SELECT count(*) FROM atomic_domain_sets"); })), 6);
}

TEST_F(OpenSequence, CreationWaitsForALockHeldByAnotherConnection) {
    auto holder = rawConnection();
    // IMMEDIATE takes the write lock at once, without waiting for a first write, so creation
    // cannot write until the COMMIT about 1.3 seconds later.
    holder->exec("BEGIN IMMEDIATE");
    // The thread joins when it is destroyed, and as it is declared after holder, the connection
    // still exists when the COMMIT runs.
    std::jthread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        holder->exec("COMMIT");
    });
    EXPECT_EQ(stateOf(database()).version, 5);
    // Whether one attempt gives up before the lock is released depends on timing, so a single
    // logged failure is accepted, but a report is not.
    EXPECT_LE(recorder.count(recorder.logs(), "onCreate createAll"), 1);
    EXPECT_TRUE(recorder.reports().isEmpty());
}

// An error thrown by the default data hook, given by code and text; pauses tells whether a retry
// is expected to wait first.
struct DefaultFailure {
    const char* name;
    int code;
    const char* text;
    bool pauses;
};

class DefaultDataRetries : public DatabaseFixture, public ::testing::WithParamInterface<DefaultFailure> {};

TEST_P(DefaultDataRetries, FourFailuresThenSuccess) {
    const auto failure = GetParam();
    auto calls = std::make_shared<std::atomic<int>>(0);
    OpenHooks hooks = standardOpenHooks();
    hooks.insertDefault = [=](Connection&, const DatabaseEnvironment&) {
        // Calls 1 to 4 throw and call 5 returns, so success comes on the last of the five
        // attempts.
        if (++*calls < 5) throw AppError(failure.text, failure.code);
    };
    auto database = makeDatabase(hooks);
    EXPECT_EQ(stateOf(*database).foreignKeys, 1);
    EXPECT_EQ(*calls, 5);
    const QStringList logs = recorder.logs();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(recorder.count(logs, QString("Error inserting default (attempt %1/5): ").arg(n) + failure.text), 1);
    const int expectedPauses = failure.pauses ? 4 : 0;
    EXPECT_EQ(recorder.count(logs, "debug Database locked, waiting 200ms before retry"), expectedPauses);
    // The parentheses select the count-and-value constructor: four entries of 200 for a lock
    // error, an empty list for another one, which is retried at once.
    EXPECT_EQ(recorder.sleeps(), std::vector<int>(static_cast<std::size_t>(expectedPauses), 200));
    EXPECT_TRUE(recorder.reports().isEmpty());
}

// busy_text_only has code 0, so its text alone marks it as a lock error, while the other two lock
// cases also carry a code.
INSTANTIATE_TEST_SUITE_P(All, DefaultDataRetries,
                         ::testing::Values(DefaultFailure{"busy", 5, "database is locked", true},
                                           DefaultFailure{"table_locked", 6, "database table is locked", true},
                                           DefaultFailure{"busy_text_only", 0, "SQLITE_BUSY: try later", true},
                                           DefaultFailure{"other", 19, "constraint failed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Missing default data does not make the database unusable: after five failures the task still
// runs, on a connection with version 5 and foreign keys enabled. Five log lines stand against one
// report.
TEST_F(OpenSequence, DefaultDataGivesUpAfterFiveAttemptsReportsOnceAndKeepsForeignKeysOn) {
    OpenHooks hooks = standardOpenHooks();
    hooks.insertDefault = [](Connection&, const DatabaseEnvironment&) { throw AppError("boom", 1); };
    auto database = makeDatabase(hooks);
    const auto state = stateOf(*database);
    drainEvents();
    EXPECT_EQ(state.foreignKeys, 1);
    EXPECT_EQ(state.version, 5);
    EXPECT_EQ(recorder.count(recorder.logs(), "Error inserting default"), 5);
    EXPECT_EQ(recorder.reports(), QStringList{"insertDefault: boom"});
    EXPECT_EQ(recorder.failures(),
              QStringList{QString::fromUtf8("数据库添加默认数据失败 | Failed to insert default data into database | boom")});
}

TEST_F(OpenSequence, MissingCacheDirectoryIsReportedAndTheOpenGoesOn) {
    auto env = recorder.environment();
    // The cache directory is where SQLite's temporary files are meant to go. Not getting one is
    // logged and reported, yet the open carries on to version 5.
    env.cacheDirectory = []() -> QString { throw AppError("Unable to get application cache directory"); };
    AppDatabase database(supportDir(), env);
    EXPECT_EQ(stateOf(database).version, 5);
    EXPECT_EQ(recorder.reports(),
              QStringList{"Error setting sqlite3 temp directory: Unable to get application cache directory"});
    EXPECT_EQ(recorder.count(recorder.logs(), "error Error setting sqlite3 temp directory"), 1);
}

TEST_F(OpenSequence, OpenFailureFailsEveryRequestOfTheRun) {
    // A directory with the name of the database file makes the open itself fail, since SQLite
    // cannot open a directory as a database.
    ASSERT_TRUE(QDir(supportDir()).mkdir("x_database.sqlite"));
    auto request = [&] {
        try {
            awaitTask(database().run([](Connection& c) { return c.userVersion(); }));
        } catch (const AppError& e) {
            return e.text();
        }
        return QString("no error");
    };
    const QString first = request();
    EXPECT_NE(first, "no error");
    // A later request has to fail with the same error instead of hanging or getting a connection
    // that was never opened.
    EXPECT_EQ(request(), first);
}

TEST_F(OpenSequence, FailedUpgradeKeepsTheOldFileAndFailsTheRun) {
    {
        auto raw = rawConnection();
        raw->exec("CREATE TABLE old_table (x); INSERT INTO old_table VALUES (1);");
        raw->setUserVersion(3);
    }
    OpenHooks hooks = standardOpenHooks();
    // The replacement step creates a table, deletes a row and raises the version before it throws,
    // so there is something of each kind to undo. The version is stored in the file header and is
    // rolled back with the transaction like the rest.
    hooks.runMigrationSteps = [](Connection& c, const DatabaseEnvironment&, int, int) {
        c.exec("CREATE TABLE half_done (x); DELETE FROM old_table;");
        c.setUserVersion(4);
        throw AppError("step failed");
    };
    auto database = makeDatabase(hooks);
    // The second round shows that a later request gets the same error, while the single entry in
    // reports() shows that the failure is not announced again.
    for (int i = 0; i < 2; ++i) {
        try {
            awaitTask(database->run([](Connection& c) { return c.userVersion(); }));
            ADD_FAILURE() << "the run should fail";
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), "step failed");
        }
    }
    EXPECT_EQ(recorder.reports(), QStringList{"onUpgrade: step failed"});
    database.reset();
    auto raw = rawConnection();
    EXPECT_EQ(raw->userVersion(), 3);
    EXPECT_EQ(queryInt(*raw, "SELECT count(*) FROM old_table"), 1);
    EXPECT_EQ(queryInt(*raw, "SELECT count(*) FROM sqlite_master WHERE name = 'half_done'"), 0);
}

TEST(DatabaseSlot, ReadingBeforeItIsSetIsAClearError) {
    DatabaseSlot slot;
    try {
        // An unset slot throws, so a caller that comes too early gets a message and not a null
        // object.
        slot.get();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.text().contains("not set"));
    }
}

TEST(DatabaseSlot, InitStoresOnceAndOpensNothing) {
    QTemporaryDir dir;
    RecordingEnvironment recorder(dir.path());
    DatabaseSlot slot;
    initDatabase(slot, dir.path(), recorder.environment());
    ASSERT_TRUE(slot.isSet());
    EXPECT_FALSE(QFile::exists(dir.filePath("x_database.sqlite")));
    // A second init is reported and does not throw. The log line is written in both cases, which
    // is why it is counted twice.
    initDatabase(slot, dir.path(), recorder.environment());
    EXPECT_EQ(recorder.reports(), QStringList{"init database: The database object is already set"});
    EXPECT_EQ(recorder.count(recorder.logs(), "debug Database initialized"), 2);
}

} // namespace
