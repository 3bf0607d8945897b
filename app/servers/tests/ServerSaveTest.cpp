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
        return {database, secrets, records, [this](QString address) -> QCoro::Task<std::optional<QString>> {
                    lookups.append(address);
                    co_return country;
                }};
    }
    db::SshServer onlyRow() {
        const auto rows = runTask(managers.sshServers().fetchAll());
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    }
    SshServerSecrets recordOf(const db::SshServer& row) { return runTask(secrets.readServerSecrets(row)); }

    QTemporaryDir dir;
    db::AppDatabase database{dir.path(), db::silentEnvironment(dir.path())};
    db::AppDatabaseManagers managers{database};
    platform::fakes::MemorySecureStore store;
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
    ASSERT_TRUE(processEventsUntil([&] { return onlyRow().country == std::optional<QString>("DE"); }));
    EXPECT_EQ(lookups, QStringList{"10.0.0.1"});
}

TEST_F(ServerSaveTest, AnAddressEditDropsThePinnedKeyANameEditKeepsIt) {
    country.reset();
    const ServerFormResult first{"box", "10.0.0.1", db::AuthMethod::password, {.password = "pw", .pubKey = "AAAA"}};
    runTask(saveServer(services(), std::nullopt, first));
    db::SshServer row = onlyRow();

    ServerFormResult renamed = first;
    renamed.name = "renamed";
    runTask(saveServer(services(), row, renamed));
    row = onlyRow();
    EXPECT_EQ(row.name, "renamed");
    EXPECT_EQ(row.storageKey, "server_box_42") << "the storage key stays";
    EXPECT_EQ(recordOf(row).pubKey, std::optional<QString>("AAAA"));

    ServerFormResult moved = renamed;
    moved.address = "10.0.0.2";
    moved.record.pubKey = "BBBB";  // typed in the same edit: the address change wins
    runTask(saveServer(services(), row, moved));
    row = onlyRow();
    EXPECT_EQ(row.address, "10.0.0.2");
    EXPECT_EQ(recordOf(row).pubKey, std::nullopt);
}

} // namespace
