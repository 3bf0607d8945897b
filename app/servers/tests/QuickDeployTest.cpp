#include "AppError.h"
#include "CapturedLog.h"
#include "DeploymentTracker.h"
#include "QuickDeploy.h"
#include "RunTask.h"
#include "ServerSecretStore.h"
#include "fakes/MemorySecureStore.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace servers;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

// Records what reaches the core; can hold a deployment open until released.
class RecordingDeployCore final : public DeployCore {
public:
    QCoro::Task<x::api::GenerateCertResponse> generateCert(QString domain) override {
        domains.append(domain);
        x::api::GenerateCertResponse response;
        response.set_cert("CERT-PEM");
        response.set_key("KEY-PEM");
        response.set_certhash(std::string(32, '\x11'));
        co_return response;
    }
    QCoro::Task<> deployToServer(DeployFiles files, QByteArray hysteriaConfig, db::SshServer server,
                                 QByteArray xrayConfig, std::stop_token) override {
        deployed.append({files, hysteriaConfig, xrayConfig, server.id});
        if (failWith) throw engine::AppError(*failWith);
        co_return;
    }

    struct Deployment {
        DeployFiles files;
        QByteArray hysteria;
        QByteArray xray;
        std::int64_t serverId;
    };
    QList<QString> domains;
    QList<Deployment> deployed;
    std::optional<QString> failWith;
};

class QuickDeployTest : public ::testing::Test {
protected:
    QuickDeployTest() {
        server.id = 7;
        server.name = "box";
        server.address = "198.51.100.4";
        server.storageKey = "server_box_1";
        storeUser("deploy");
    }
    void storeUser(const QString& user) {
        SshServerSecrets record;
        record.user = user;
        record.password = "pw";
        store.entries.insert(server.storageKey, sshServerSecretsToJson(record));
    }
    QuickDeployServices services() { return QuickDeployServices{secrets, core, {}, &random}; }

    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets{store};
    RecordingDeployCore core;
    QRandomGenerator random{42};
    DeploymentTracker tracker;
    db::SshServer server;
};

TEST_F(QuickDeployTest, PlacesCertificateAndConfigurationsAndGivesFourNodes) {
    const auto nodes = runTask(quickDeploy(server, services()));
    ASSERT_EQ(core.deployed.size(), 1);
    const auto& deployment = core.deployed.front();
    ASSERT_EQ(deployment.files.size(), 2);
    EXPECT_EQ(deployment.files[0], std::make_pair(QStringLiteral("~/ombrix/certs/cert.pem"), QByteArray("CERT-PEM")));
    EXPECT_EQ(deployment.files[1], std::make_pair(QStringLiteral("~/ombrix/certs/key.pem"), QByteArray("KEY-PEM")));

    const auto xray = nlohmann::json::parse(deployment.xray.toStdString());
    const std::string uuid = xray.at("inbounds").at(0).at("settings").at("clients").at(0).at("id");
    EXPECT_TRUE(deployment.hysteria.contains(QByteArray::fromStdString(uuid)));
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes[2].config.outbound().address(), "198.51.100.4");
    const std::string vmessPorts = xray.at("inbounds").at(0).at("port");
    EXPECT_EQ(QString::fromStdString(vmessPorts).split(',').size(), 5);
    EXPECT_EQ(nodes[0].config.outbound().ports(0).from(), QString::fromStdString(vmessPorts).split(',')[0].toUInt());
    ASSERT_EQ(core.domains.size(), 1);
    EXPECT_EQ(nodes[3].config.outbound().transport().tls().servername(), core.domains.front().toStdString());
}

// Root's home is rarely /home/root: the paths name the home, which the core reads on the server.
TEST_F(QuickDeployTest, RootDeploysBelowItsOwnHome) {
    storeUser("root");
    runTask(quickDeploy(server, services()));
    ASSERT_EQ(core.deployed.size(), 1);
    EXPECT_EQ(core.deployed.front().files[0].first, QStringLiteral("~/ombrix/certs/cert.pem"));
    EXPECT_TRUE(core.deployed.front().xray.contains("\"~/ombrix/certs/cert.pem\""));
    EXPECT_FALSE(core.deployed.front().xray.contains("/home/"));
}

TEST_F(QuickDeployTest, AUserNameThatIsNotPortableIsRefusedBeforeTheCoreIsCalled) {
    for (const char* user : {"a\"b", "../etc", "x/y", "", "name with space"}) {
        storeUser(QString::fromUtf8(user));
        const auto failure = failureOf(quickDeploy(server, services()));
        ASSERT_TRUE(failure) << user;
        EXPECT_EQ(failure->codeName(), QString::fromLatin1(kInvalidSshUserCode));
    }
    EXPECT_TRUE(core.domains.isEmpty());
    EXPECT_TRUE(core.deployed.isEmpty());
}

TEST_F(QuickDeployTest, AMissingSecretEndsTheDeploymentWithOneLogLineAndAnEmptyTracker) {
    store.entries.clear();
    engine::testing::CapturedLog log;
    int changes = 0;
    QObject::connect(&tracker, &DeploymentTracker::changed, [&] { ++changes; });
    const auto failure = failureOf(deployPreset(tracker, server, quickDeployPresets().front(), services()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("Storage not found"));
    EXPECT_FALSE(tracker.contains(server.id));
    EXPECT_EQ(changes, 2);
    const std::string text = log.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(log.contains("Failed to deploy"));
}

TEST_F(QuickDeployTest, AFailedDeployAddsNoNodesAndLeavesTheTracker) {
    core.failWith = "ssh: connection refused";
    const auto failure = failureOf(deployPreset(tracker, server, quickDeployPresets().front(), services()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("ssh: connection refused"));
    EXPECT_FALSE(tracker.contains(server.id));
}

TEST_F(QuickDeployTest, ASecondDeploymentOfTheSameServerFailsAtOnce) {
    tracker.add(server.id);
    const auto failure = failureOf(deployPreset(tracker, server, quickDeployPresets().front(), services()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("Server is under deployment"));
    EXPECT_TRUE(tracker.contains(server.id)) << "the running deployment keeps its place";
    EXPECT_TRUE(core.deployed.isEmpty());
}

TEST_F(QuickDeployTest, AnUnknownPresetIsAFailureNotASuccess) {
    QuickDeployPreset unknown = quickDeployPresets().front();
    unknown.id = 2;
    EXPECT_TRUE(failureOf(deployPreset(tracker, server, unknown, services())));
    EXPECT_TRUE(core.deployed.isEmpty());
    EXPECT_FALSE(tracker.contains(server.id));
}

} // namespace
