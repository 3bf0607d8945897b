/*
 * Checks how ServerSecretStore keeps secrets as JSON strings in a SecureStore: reading, writing,
 * pinning host keys, removing, and choosing new storage keys. Operations that change one key have
 * to queue, because a pin reads the record, changes it and writes it back. SlowStore stretches
 * writes to make them overlap; the other tests plant and inspect entries directly in the in-memory
 * fake.
 */
#include "AppError.h"
#include "Rows.h"
#include "RunTask.h"
#include "ServerSecretStore.h"
#include "fakes/MemorySecureStore.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

// A store whose writes take a moment, so that a second write can arrive while one runs.
class SlowStore final : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_return inner.entries.contains(key) ? std::optional<QString>(inner.entries.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        // Counts the writes in progress, and maxWriting keeps the peak, so two overlapping writes
        // would leave a 2 there.
        ++writing;
        maxWriting = std::max(maxWriting, writing);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        // Suspends for about 20 ms before the insert, so anything that reads the key meanwhile
        // still gets the old value.
        co_await timer;
        inner.entries.insert(key, value);
        --writing;
    }
    QCoro::Task<> remove(QString key) override {
        inner.entries.remove(key);
        co_return;
    }
    platform::fakes::MemorySecureStore inner;
    int writing = 0;
    int maxWriting = 0;
};

// Tasks start when called: the tests make each on its own line so the order is the written one.
QCoro::Task<> both(QCoro::Task<> first, QCoro::Task<> second) {
    // Awaiting the first does not hold the second back: both are already started, and this just
    // collects their results.
    co_await first;
    co_await second;
}

TEST(ServerSecretStore, AMissingRecordIsStorageNotFound) {
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets(store);
    db::SshServer server;
    server.storageKey = "server_a_1";
    const auto error = failureOf(secrets.readServerSecrets(server));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "Storage not found");
    // A missing record fails here too, but with a different text than a plain read gives.
    EXPECT_EQ(failureOf(secrets.pinHostKey("server_a_1", "AAAA"))->text(), "Auth secret not found");
    EXPECT_FALSE(failureOf(secrets.remove("server_a_1"))) << "removing what is gone succeeds";
}

TEST(ServerSecretStore, WritesOfOneKeyRunOneAfterAnother) {
    SlowStore store;
    ServerSecretStore secrets(store);
    auto first = secrets.writeServerSecrets("k", {.user = "first"});
    // The first write is still waiting on its timer when this one is requested.
    auto second = secrets.writeServerSecrets("k", {.user = "second"});
    runTask(both(std::move(first), std::move(second)));
    EXPECT_EQ(store.maxWriting, 1);
    EXPECT_EQ(sshServerSecretsFromJson(store.inner.entries.value("k")).user, "second") << "the later write stays";
}

TEST(ServerSecretStore, APinDuringACredentialSaveKeepsTheNewCredentials) {
    SlowStore store;
    ServerSecretStore secrets(store);
    // Planted directly in the inner store, which skips the delay and the queue.
    store.inner.entries.insert("k", sshServerSecretsToJson({.user = "ops", .password = "old"}));
    // The save is queued first; the pin re-reads after it and adds only the host key.
    auto save = secrets.writeServerSecrets("k", {.user = "ops", .password = "new"});
    auto pin = secrets.pinHostKey("k", "AAAAC3Nz");
    runTask(both(std::move(save), std::move(pin)));
    const SshServerSecrets stored = sshServerSecretsFromJson(store.inner.entries.value("k"));
    // A pin that had read the record before the save finished would write "old" back over the new
    // password.
    EXPECT_EQ(stored.password, std::optional<QString>("new"));
    EXPECT_EQ(stored.pubKey, std::optional<QString>("AAAAC3Nz"));
}

TEST(ServerSecretStore, APinNeverReplacesAPinnedKey) {
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets(store);
    store.entries.insert("k", sshServerSecretsToJson({.pubKey = "OLD"}));
    runTask(secrets.pinHostKey("k", "NEW"));
    EXPECT_EQ(sshServerSecretsFromJson(store.entries.value("k")).pubKey, std::optional<QString>("OLD"));
    // An empty host key counts as no pin, so this time NEW is stored, while OLD above had to stay.
    store.entries.insert("k", sshServerSecretsToJson({.pubKey = ""}));
    runTask(secrets.pinHostKey("k", "NEW"));
    EXPECT_EQ(sshServerSecretsFromJson(store.entries.value("k")).pubKey, std::optional<QString>("NEW"));
}

TEST(ServerSecretStore, AFailedWriteReachesTheCallerAndTheNextWriteStillRuns) {
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets(store);
    store.unavailable = true;
    EXPECT_TRUE(failureOf(secrets.writeServerSecrets("k", {})));
    // The same key is used again, so a failure that blocked its queue would keep the next write
    // from finishing.
    store.unavailable = false;
    EXPECT_FALSE(failureOf(secrets.writeServerSecrets("k", {.user = "u"})));
    EXPECT_TRUE(store.entries.contains("k"));
}

TEST(ServerSecretStore, ANewStorageKeyIsDrawnAgainWhileTaken) {
    platform::fakes::MemorySecureStore store;
    // server_box_7 is taken, so both draws of 7 are rejected and the third gives server_box_42.
    // The list holds no fourth value.
    QList<int> draws{7, 7, 42};
    ServerSecretStore secrets(store, [&] { return draws.takeFirst(); });
    store.entries.insert("server_box_7", "{}");
    EXPECT_EQ(runTask(secrets.newServerStorageKey("box")), "server_box_42");
}

TEST(ServerSecretStore, CommonKeysLiveUnderTheirName) {
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets(store);
    runTask(secrets.writeCommonKey("deploy", {.sshKey = "KEY"}));
    ASSERT_TRUE(store.entries.contains("common_ssh_key_deploy"));
    EXPECT_EQ(runTask(secrets.readCommonKey("deploy"))->sshKey, std::optional<QString>("KEY"));
    // A missing common key is an empty result, whereas a missing server record is an error.
    EXPECT_FALSE(runTask(secrets.readCommonKey("other")).has_value());
}

} // namespace
