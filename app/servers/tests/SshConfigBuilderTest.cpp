/*
 * Checks how SshConfigBuilder turns a server row and its stored secrets into the config that is
 * sent. The secret record supplies the login, and the private key comes from its text, a file or a
 * common key. The host key comes from the pin, or else from a fetch whose result is pinned for
 * later builds. The fixture's fetch records each config it receives, so the length of fetches
 * tells how often a host was asked.
 */
#include "AppError.h"
#include "CapturedLog.h"
#include "Rows.h"
#include "RunTask.h"
#include "ServerSecretStore.h"
#include "SshConfigBuilder.h"
#include "fakes/MemorySecureStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

constexpr char kHostKeyBytes[] = "\x00\x00\x00\x0bssh-ed25519 blob";
// The length is given because the blob starts with zero bytes, at which a plain C string would
// end; the - 1 leaves out the terminator.
const QByteArray kHostKey(kHostKeyBytes, sizeof kHostKeyBytes - 1);

class SshConfigBuilderTest : public ::testing::Test {
protected:
    SshConfigBuilderTest() {
        server.address = "10.0.0.9";
        server.storageKey = "server_box_1";
        server.authMethod = db::AuthMethod::sshKey;
    }

    // Puts the record straight into the store under the server's key, so a test starts from
    // exactly this state.
    void storeRecord(const SshServerSecrets& record) { store.entries.insert(server.storageKey, sshServerSecretsToJson(record)); }
    SshServerSecrets stored() { return sshServerSecretsFromJson(store.entries.value(server.storageKey)); }
    // Uses the same path on each call. The file is closed when the function returns, so the
    // content is on disk before a build reads it.
    QString keyFile(const QByteArray& content) {
        const QString path = dir.filePath("id_key");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    x::api::ServerSshConfig build() { return runTask(builder.build(server)); }

    QTemporaryDir dir;
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets{store};
    QList<x::api::ServerSshConfig> fetches;
    SshConfigBuilder builder{secrets, [this](x::api::ServerSshConfig config) -> QCoro::Task<QByteArray> {
                                 fetches.append(config);
                                 co_return kHostKey;
                             }};
    db::SshServer server;
};

TEST_F(SshConfigBuilderTest, PasswordLoginSendsNoKeyAndDefaultsPortAndUser) {
    server.authMethod = db::AuthMethod::password;
    // Written as raw JSON to leave port and user out, which must come out as 22 and an empty name.
    // The sshKey is there to show that password login ignores it.
    store.entries.insert(server.storageKey, R"({"password":"pw","sshKey":"unused","pubKey":"AAEC"})");
    const auto config = build();
    EXPECT_EQ(config.address(), "10.0.0.9");
    EXPECT_EQ(config.port(), 22u);
    EXPECT_EQ(config.username(), "");
    EXPECT_EQ(config.sudopassword(), "pw");
    EXPECT_TRUE(config.sshkey().empty()) << "password login has no key";
    // The stored AAEC is Base64 for the bytes 0, 1, 2; the explicit 3 keeps the leading zero from
    // ending the string.
    EXPECT_EQ(config.serverpubkey(), std::string("\x00\x01\x02", 3));
    EXPECT_TRUE(fetches.isEmpty()) << "a pinned key is never asked for";
}

TEST_F(SshConfigBuilderTest, TheKeyComesFromTheTextThenTheFileThenTheCommonKey) {
    const QString path = keyFile("FILE KEY");
    store.entries.insert("common_ssh_key_deploy", sshKeySecretsToJson({.sshKey = "COMMON KEY", .passphrase = "common"}));
    // Presence decides, not content: an empty key text still beats the file and the common key.
    // The passphrase follows the key's source, so a common key brings "common" even though the
    // record has "own".
    struct Case {
        const char* name;
        SshServerSecrets record;
        std::string key;
        std::string passphrase;
    } cases[] = {
        {"text wins", {.sshKey = "TEXT KEY", .sshKeyPath = path, .passphrase = "own", .globalSshKeyName = "deploy"}, "TEXT KEY", "own"},
        {"empty text is still a key", {.sshKey = "", .sshKeyPath = path, .globalSshKeyName = "deploy"}, "", ""},
        {"file next", {.sshKeyPath = path, .passphrase = "own", .globalSshKeyName = "deploy"}, "FILE KEY", "own"},
        {"common key, with its passphrase", {.passphrase = "own", .globalSshKeyName = "deploy"}, "COMMON KEY", "common"},
    };
    for (auto& c : cases) {
        // With a pin in place the build has no reason to fetch a host key.
        c.record.pubKey = "AAEC";
        storeRecord(c.record);
        const auto config = build();
        EXPECT_EQ(config.sshkey(), c.key) << c.name;
        EXPECT_EQ(config.sshkeypassphrase(), c.passphrase) << c.name;
        EXPECT_TRUE(config.sshkeypath().empty()) << "a key path is never sent";
    }
}

TEST_F(SshConfigBuilderTest, MissingSecretsAndKeysFailWithTheirTexts) {
    // Nothing is stored yet, so the build fails at the record, before it looks for a key.
    EXPECT_EQ(failureOf(builder.build(server))->text(), "Auth secret not found");
    storeRecord({});
    EXPECT_EQ(failureOf(builder.build(server))->text(), "Common ssh key not found") << "no common key named";
    storeRecord({.globalSshKeyName = "gone"});
    EXPECT_EQ(failureOf(builder.build(server))->text(), "Common ssh key not found");
    // This common key exists but holds just a passphrase, which is reported differently from a
    // name that is not found.
    store.entries.insert("common_ssh_key_empty", sshKeySecretsToJson({.passphrase = "p"}));
    storeRecord({.globalSshKeyName = "empty"});
    EXPECT_EQ(failureOf(builder.build(server))->text(), "invalid common ssh key");
    storeRecord({.sshKeyPath = dir.filePath("missing")});
    EXPECT_TRUE(failureOf(builder.build(server)));
    // None of these records has a pin, yet no host was asked: the private key has to be settled
    // before the fetch.
    EXPECT_TRUE(fetches.isEmpty());
}

TEST_F(SshConfigBuilderTest, TheFirstUsePinsTheFetchedKeyAndLaterUsesSendIt) {
    storeRecord({.port = 2222, .user = "ops", .password = "pw", .sshKey = "K", .pubKey = ""});
    const auto first = build();
    ASSERT_EQ(fetches.size(), 1) << "an empty pin counts as none";
    // The fetch gets the complete login, port and key included, with the host key left empty
    // because it is still unknown.
    EXPECT_TRUE(fetches[0].serverpubkey().empty());
    EXPECT_EQ(fetches[0].port(), 2222u);
    EXPECT_EQ(fetches[0].sshkey(), "K");
    EXPECT_EQ(first.serverpubkey(), kHostKey.toStdString());
    // The config carries the raw bytes, while the record keeps them as Base64 text.
    EXPECT_EQ(stored().pubKey, std::optional<QString>(QString::fromLatin1(kHostKey.toBase64())));
    EXPECT_EQ(stored().password, std::optional<QString>("pw")) << "the pin changes nothing else";

    // Reads the record again and finds the pin, so the number of fetches stays at 1.
    const auto second = build();
    EXPECT_EQ(fetches.size(), 1);
    EXPECT_EQ(second.serverpubkey(), kHostKey.toStdString());
}

TEST_F(SshConfigBuilderTest, AFailedPinIsLoggedAndTheFetchedKeyStillUsed) {
    storeRecord({.sshKey = "K"});
    engine::testing::CapturedLog log;
    // The record disappears between the read and the pin.
    SshConfigBuilder vanishing{secrets, [this](x::api::ServerSshConfig) -> QCoro::Task<QByteArray> {
                                   // Runs after the record was read, so the build can go on, but
                                   // the pin that follows finds no record to change and fails.
                                   store.entries.clear();
                                   co_return kHostKey;
                               }};
    const auto config = runTask(vanishing.build(server));
    EXPECT_EQ(config.serverpubkey(), kHostKey.toStdString());
    EXPECT_TRUE(log.contains("pinHostKey error")) << log.text();
}

TEST_F(SshConfigBuilderTest, AFailedFetchFailsTheBuildAndPinsNothing) {
    storeRecord({.sshKey = "K"});
    SshConfigBuilder failing{secrets, [](x::api::ServerSshConfig) -> QCoro::Task<QByteArray> {
                                 throw engine::AppError("host unreachable");
                                 // Never reached, but it makes the lambda a coroutine, so the
                                 // exception arrives through the awaited task rather than from the
                                 // call itself.
                                 co_return QByteArray();
                             }};
    EXPECT_EQ(failureOf(failing.build(server))->text(), "host unreachable");
    // The record still has no pin, so a later build would have to fetch the key again.
    EXPECT_FALSE(stored().pubKey.has_value());
}

} // namespace
