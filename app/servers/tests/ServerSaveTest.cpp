/*
 * Runs saveServer against a real database and an in-memory secure store, and checks what a save
 * leaves in the row, in the secret record and in the row's country. Passing no row creates a
 * server, passing one edits it. The country comes from a fake lookup that notes the address it was
 * asked for; tests do not count on the country being there when the save returns, so they poll for
 * it.
 */
#include "AppDatabase.h"
#include "DatabaseEnvironment.h"
#include "Manager.h"
#include "RunTask.h"
#include "ServerRecords.h"
#include "ServerSave.h"
#include "ServerSecretStore.h"
#include "TestSupport.h"
#include "fakes/MemorySecureStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

namespace {

class ServerSaveTest : public ::testing::Test {
protected:
    ServerSaveServices services() {
        // The lookup reads country when it runs, not when services() is called, so a test sets
        // country before it saves.
        return {database, secrets, records, [this](QString address) -> QCoro::Task<std::optional<QString>> {
                    lookups.append(address);
                    co_return country;
                }};
    }
    db::SshServer onlyRow() {
        const auto rows = runTask(managers.sshServers().fetchAll());
        EXPECT_EQ(rows.size(), 1);
        // value(0) gives a default row for an empty list, so a wrong count is reported as a
        // failure instead of an out-of-range access.
        return rows.value(0);
    }
    // Reads the table anew on each call, so it shows later writes that a row copied earlier
    // cannot. An unknown id is reported as a failure and gives a default row.
    db::SshServer rowOf(std::int64_t id) {
        for (const db::SshServer& row : runTask(managers.sshServers().fetchAll()))
            if (row.id == id) return row;
        ADD_FAILURE() << "no server " << id;
        return {};
    }
    SshServerSecrets recordOf(const db::SshServer& row) { return runTask(secrets.readServerSecrets(row)); }

    QTemporaryDir dir;
    db::AppDatabase database{dir.path(), db::silentEnvironment(dir.path())};
    db::AppDatabaseManagers managers{database};
    platform::fakes::MemorySecureStore store;
    // The fixed draw makes storage keys predictable: "box" gets server_box_42. Servers in one test
    // need different names, since drawing again cannot yield a free key.
    ServerSecretStore secrets{store, [] { return 42; }};
    ServerRecords records{managers, secrets};
    QStringList lookups;
    std::optional<QString> country = QString("DE");
};

TEST_F(ServerSaveTest, NewServerWritesItsRecordAndRowThenItsCountry) {
    const ServerFormResult form{"box", "10.0.0.1", db::AuthMethod::password, {.port = 2222, .user = "ops", .password = "pw"}};
    const auto id = runTask(saveServer(services(), std::nullopt, form));
    db::SshServer row = onlyRow();
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(row.storageKey, "server_box_42");
    EXPECT_EQ(recordOf(row), form.record);
    // Polls through onlyRow() because the copy in row was taken earlier and would not show the
    // country.
    ASSERT_TRUE(processEventsUntil([&] { return onlyRow().country == std::optional<QString>("DE"); }));
    EXPECT_EQ(lookups, QStringList{"10.0.0.1"});
}

// Two servers, so an edit that reaches the other's row or record shows; the second edit changes
// every field the form has.
TEST_F(ServerSaveTest, AnEditWritesEveryFieldOfThatServerOnlyAndAnAddressChangeDropsThePin) {
    // With no country to give, a lookup from the first two saves cannot change a row after
    // otherRow has been copied for comparison.
    country.reset();
    const ServerFormResult first{"box", "10.0.0.1", db::AuthMethod::password, {.password = "pw", .pubKey = "AAAA"}};
    const ServerFormResult second{"other", "10.0.0.9", db::AuthMethod::sshKey,
                                  {.port = 2200, .user = "admin", .sshKey = "KEY2", .pubKey = "CCCC"}};
    const std::int64_t box = runTask(saveServer(services(), std::nullopt, first));
    const std::int64_t otherId = runTask(saveServer(services(), std::nullopt, second));
    const db::SshServer otherRow = rowOf(otherId);
    // Compares the whole row and the whole record, so a stray write to any field of the other
    // server shows.
    const auto otherIsUntouched = [&] {
        EXPECT_EQ(rowOf(otherId), otherRow);
        EXPECT_EQ(recordOf(otherRow), second.record);
    };

    ServerFormResult renamed = first;
    renamed.name = "renamed";
    runTask(saveServer(services(), rowOf(box), renamed));
    db::SshServer row = rowOf(box);
    EXPECT_EQ(row.name, "renamed");
    EXPECT_EQ(row.storageKey, "server_box_42") << "the storage key stays";
    EXPECT_EQ(recordOf(row).pubKey, std::optional<QString>("AAAA"));
    otherIsUntouched();

    const ServerFormResult edited{"edge", "10.0.0.2", db::AuthMethod::sshKey,
                                  {.port = 2022,
                                   .user = "root",
                                   .password = "sudo",
                                   .sshPassword = "old",
                                   .sshKey = "KEY",
                                   .sshKeyPath = "/keys/id",
                                   .passphrase = "pp",
                                   .pubKey = "BBBB",  // typed in the same edit: the address change wins
                                   .globalSshKeyName = "shared"}};
    country = QString("FR");
    runTask(saveServer(services(), row, edited));
    // Read again because the copy passed to the save still holds the old values.
    row = rowOf(box);
    EXPECT_EQ(row.name, "edge");
    EXPECT_EQ(row.address, "10.0.0.2");
    EXPECT_EQ(row.authMethod, db::AuthMethod::sshKey);
    EXPECT_EQ(row.storageKey, "server_box_42");
    SshServerSecrets expected = edited.record;
    expected.pubKey.reset();
    EXPECT_EQ(recordOf(row), expected);
    ASSERT_TRUE(processEventsUntil([&] { return rowOf(box).country == std::optional<QString>("FR"); }));
    EXPECT_EQ(lookups.back(), "10.0.0.2");
    otherIsUntouched();
}

} // namespace
