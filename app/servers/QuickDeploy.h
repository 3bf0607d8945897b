#pragma once

#include "QuickDeployPreset.h"
#include "Rows.h"

#include "x/api/api.pb.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <stop_token>
#include <utility>

class QRandomGenerator;

namespace core {
class XApiClient;
}

namespace servers {

class DeploymentTracker;
class ServerSecretStore;
class SshConfigBuilder;

// The error code of a user name that cannot go into the server's paths; the message is shown
// in the user's language.
inline constexpr char kInvalidSshUserCode[] = "invalid-ssh-user";

// The error code of a deployment the user cancelled.
inline constexpr char kDeploymentCancelledCode[] = "deployment-cancelled";

using DeployFiles = QList<std::pair<QString, QByteArray>>;  // absolute path on the server, content

// What a deployment asks of the core.
class DeployCore {
public:
    virtual ~DeployCore() = default;
    virtual QCoro::Task<x::api::GenerateCertResponse> generateCert(QString domain) = 0;
    // A stop request ends the call.
    virtual QCoro::Task<> deployToServer(DeployFiles files, QByteArray hysteriaConfig, db::SshServer server,
                                         QByteArray xrayConfig, std::stop_token stop) = 0;
};

// The program's: the API client, with the SSH settings built for the server at each call.
class XApiDeployCore final : public DeployCore {
public:
    XApiDeployCore(core::XApiClient& api, SshConfigBuilder& sshConfigs) : m_api(api), m_sshConfigs(sshConfigs) {}
    QCoro::Task<x::api::GenerateCertResponse> generateCert(QString domain) override;
    QCoro::Task<> deployToServer(DeployFiles files, QByteArray hysteriaConfig, db::SshServer server,
                                 QByteArray xrayConfig, std::stop_token stop) override;

private:
    core::XApiClient& m_api;
    SshConfigBuilder& m_sshConfigs;
};

struct QuickDeployServices {
    ServerSecretStore& secrets;
    DeployCore& core;
    // The template of a name such as "1_xray.json"; the built-in assets when empty.
    std::function<QString(const QString& name)> loadTemplate{};
    // Ports and domain; the global generator when null. The UUID always comes from the system's.
    QRandomGenerator* random = nullptr;
};

// Puts the preset's servers on the server and gives the four nodes that reach them; a stop
// request ends the placing of the files.
QCoro::Task<QList<db::OutboundHandler>> quickDeploy(db::SshServer server, QuickDeployServices services,
                                                    std::stop_token stop = {});

// One deployment per server at a time, held in the tracker while it runs. Fails with "Server is
// under deployment" while one runs; a failure is logged once as "Failed to deploy". The
// tracker's cancel() stops it: it then fails with kDeploymentCancelledCode.
QCoro::Task<QList<db::OutboundHandler>> deployPreset(DeploymentTracker& tracker, db::SshServer server,
                                                     QuickDeployPreset preset, QuickDeployServices services);

} // namespace servers
