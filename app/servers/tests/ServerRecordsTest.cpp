/*
 * Checks that ServerRecords keeps the database rows and the secure store in step when it adds and
 * deletes servers and common keys. Tests break one side, by dropping a table, clearing entries or
 * making the store unavailable, and then look at what is left on the other.
 */
#include "AppDatabase.h"
#include "AppError.h"
#include "DatabaseEnvironment.h"
#include "Manager.h"
#include "RunTask.h"
#include "ServerRecords.h"
#include "ServerSecretStore.h"
#include "SqlError.h"
#include "fakes/MemorySecureStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

// A real database file in a fresh folder and the in-memory secure store.
class ServerRecordsTest : public ::testing::Test {
protected:
    // Declared before the database, so the folder exists when the database opens in it and is
    // removed after the database is gone.
    QTemporaryDir dir;
    db::AppDatabase database{dir.path(), db::silentEnvironment(dir.path())};
    db::AppDatabaseManagers managers{database};
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets{store};
    ServerRecords records{managers, secrets};

    QList<db::SshServer> servers() { return runTask(managers.sshServers().fetchAll()); }
};

TEST_F(ServerRecordsTest, AServerRowHoldsOnlyTheKeyOfItsSecrets) {
    const auto id = runTask(records.addServer("box", "10.0.0.1", db::AuthMethod::password, {.user = "ops", .password = "s3cret"}));
    const auto rows = servers();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, id);
    // Only the prefix is checked, because this fixture does not fix the number that ends the key.
    EXPECT_TRUE(rows[0].storageKey.startsWith("server_box_"));
    EXPECT_EQ(runTask(secrets.readServerSecrets(rows[0])).password, std::optional<QString>("s3cret"));

    runTask(records.deleteServer(rows[0]));
    EXPECT_TRUE(servers().isEmpty());
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(ServerRecordsTest, AFailedRowInsertTakesTheSecretBack) {
    // Without the table the row insert fails while the secure store still works, so a secret left
    // behind would show in entries.
    runTask(database.run([](db::Connection& c) { c.exec("DROP TABLE ssh_servers"); }));
    EXPECT_TRUE(failureOf(records.addServer("box", "h", db::AuthMethod::password, {.password = "pw"})));
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(ServerRecordsTest, DeletingAServerWhoseSecretIsGoneStillRemovesTheRow) {
    runTask(records.addServer("box", "h", db::AuthMethod::password, {}));
    // The missing entry must not stop the deletion, or the row could never be removed.
    store.entries.clear();
    runTask(records.deleteServer(servers().at(0)));
    EXPECT_TRUE(servers().isEmpty());
}

TEST_F(ServerRecordsTest, ADuplicateCommonKeyNameLeavesTheFirstKeysSecret) {
    runTask(records.addCommonKey("deploy", std::nullopt, {.sshKey = "FIRST"}));
    const auto error = failureOf(records.addCommonKey("deploy", std::nullopt, {.sshKey = "SECOND"}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), db::kConstraintUnique);
    // Common keys are stored under their name, so a second "deploy" written before the duplicate
    // is noticed would overwrite FIRST.
    EXPECT_EQ(runTask(secrets.readCommonKey("deploy"))->sshKey, std::optional<QString>("FIRST"));
}

TEST_F(ServerRecordsTest, AFailedCommonKeySecretTakesTheRowBack) {
    // The reverse case: the database works and the secret cannot be written, so no row may remain
    // without its key.
    store.unavailable = true;
    EXPECT_TRUE(failureOf(records.addCommonKey("deploy", std::nullopt, {.sshKey = "K"})));
    EXPECT_TRUE(runTask(managers.commonSshKeys().fetchAll()).isEmpty());
}

} // namespace
