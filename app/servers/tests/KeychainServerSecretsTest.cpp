#include "AppError.h"
#include "Rows.h"
#include "RunTask.h"
#include "ServerSecretStore.h"
#include "linux/KeychainSecureStore.h"

#include <QUuid>

#include <vector>

#include <gtest/gtest.h>

// The server records over the desktop's secret service (scripts/with-secret-service), where
// writes really take their time on the bus.
using namespace servers;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

class KeychainServerSecrets : public ::testing::Test {
protected:
    ~KeychainServerSecrets() override {
        for (const QString& key : {QStringLiteral("server_box_1"), QStringLiteral("common_ssh_key_deploy")}) {
            try {
                runTask(keychain.remove(key));
            } catch (const engine::AppError& e) {
                ADD_FAILURE() << "clean-up: " << e.text().toStdString();
            }
        }
    }

    platform::linux::KeychainSecureStore keychain{QStringLiteral("ombrix-test-") +
                                                  QUuid::createUuid().toString(QUuid::WithoutBraces)};
    ServerSecretStore secrets{keychain};
};

TEST_F(KeychainServerSecrets, AMissingRecordIsStorageNotFound) {
    db::SshServer server;
    server.storageKey = "server_box_1";
    EXPECT_EQ(failureOf(secrets.readServerSecrets(server))->text(), "Storage not found");
}

TEST_F(KeychainServerSecrets, WritesOfOneRecordLandInOrder) {
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 5; ++i) writes.push_back(secrets.writeServerSecrets("server_box_1", {.port = 2200 + i}));
    for (auto& write : writes) runTask(std::move(write));
    EXPECT_EQ(runTask(secrets.readRecord("server_box_1"))->port, 2204);
}

TEST_F(KeychainServerSecrets, APinWrittenWhileACredentialSaveRunsKeepsBoth) {
    runTask(secrets.writeServerSecrets("server_box_1", {.user = "ops", .password = "old"}));
    auto save = secrets.writeServerSecrets("server_box_1", {.user = "ops", .password = "new"});
    auto pin = secrets.pinHostKey("server_box_1", "AAAAC3NzaC1lZDI1NTE5");
    runTask(std::move(save));
    runTask(std::move(pin));
    const auto stored = runTask(secrets.readRecord("server_box_1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->password, std::optional<QString>("new"));
    EXPECT_EQ(stored->pubKey, std::optional<QString>("AAAAC3NzaC1lZDI1NTE5"));
}

TEST_F(KeychainServerSecrets, ACommonKeyKeepsAPrivateKeyWhole) {
    const QString key = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n") + QString(8192, 'k') +
                        QStringLiteral("\n-----END OPENSSH PRIVATE KEY-----\n");
    runTask(secrets.writeCommonKey("deploy", {.sshKey = key, .passphrase = "密码"}));
    const auto read = runTask(secrets.readCommonKey("deploy"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sshKey, std::optional<QString>(key));
    EXPECT_EQ(read->passphrase, std::optional<QString>("密码"));
}

} // namespace
