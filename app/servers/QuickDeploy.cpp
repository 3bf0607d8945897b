#include "QuickDeploy.h"

#include "AppError.h"
#include "DeployNodes.h"
#include "DeployRandom.h"
#include "DeployTemplates.h"
#include "DeploymentTracker.h"
#include "Log.h"
#include "ServerSecretStore.h"
#include "SshConfigBuilder.h"
#include "XApiClient.h"

#include <QFile>
#include <QRandomGenerator>

namespace servers {
namespace {

QString builtInTemplate(const QString& name) {
    QFile file(QStringLiteral(":/servers/configs/") + name);
    if (!file.open(QIODevice::ReadOnly)) throw engine::AppError(QStringLiteral("Deployment template not found: ") + name);
    return QString::fromUtf8(file.readAll());
}

// Keeps a server in the tracker for as long as its deployment runs, however it ends.
class TrackedDeployment {
public:
    TrackedDeployment(DeploymentTracker& tracker, std::int64_t serverId) : m_tracker(tracker), m_serverId(serverId) {
        m_tracker.add(m_serverId);
    }
    ~TrackedDeployment() { m_tracker.remove(m_serverId); }
    TrackedDeployment(const TrackedDeployment&) = delete;
    TrackedDeployment& operator=(const TrackedDeployment&) = delete;

private:
    DeploymentTracker& m_tracker;
    std::int64_t m_serverId;
};

} // namespace

QCoro::Task<x::api::GenerateCertResponse> XApiDeployCore::generateCert(QString domain) {
    co_return co_await m_api.generateCert(std::move(domain));
}

QCoro::Task<> XApiDeployCore::deployToServer(DeployFiles files, QByteArray hysteriaConfig, db::SshServer server,
                                             QByteArray xrayConfig, std::stop_token stop) {
    x::api::DeployRequest request;
    *request.mutable_sshconfig() = co_await m_sshConfigs.build(std::move(server));
    request.set_hysteriaconfig(hysteriaConfig.toStdString());
    request.set_xrayconfig(xrayConfig.toStdString());
    for (const auto& [path, content] : files) (*request.mutable_files())[path.toStdString()] = content.toStdString();
    co_await m_api.deploy(std::move(request), std::move(stop));
}

QCoro::Task<QList<db::OutboundHandler>> quickDeploy(db::SshServer server, QuickDeployServices services,
                                                    std::stop_token stop) {
    QRandomGenerator& random = services.random ? *services.random : *QRandomGenerator::global();
    const auto load = services.loadTemplate ? services.loadTemplate : builtInTemplate;

    const QList<int> ports = randomPorts(random);
    DeployTemplateValues values{ports.mid(0, 5), ports.mid(5, 5), {}};
    const QString xrayTemplate = load(QStringLiteral("1_xray.json"));
    const QString hysteriaTemplate = load(QStringLiteral("1_hysteria.yaml"));
    values.uuid = randomUuid();

    const SshServerSecrets secrets = co_await services.secrets.readServerSecrets(server);
    // A name no POSIX system takes is refused before anything reaches the server.
    if (!isPortableUserName(secrets.user))
        throw engine::AppError(QStringLiteral("Invalid SSH user name"), QString::fromLatin1(kInvalidSshUserCode));
    const QString xray = fillXrayTemplate(xrayTemplate, values);
    const QString hysteria = fillHysteriaTemplate(hysteriaTemplate, values);

    const QString domain = randomDomainName(random);
    const x::api::GenerateCertResponse certificate = co_await services.core.generateCert(domain);
    const DeployFiles files{
        {deployedCertificatePath(), QByteArray::fromStdString(certificate.cert())},
        {deployedKeyPath(), QByteArray::fromStdString(certificate.key())}};
    co_await services.core.deployToServer(files, hysteria.toUtf8(), server, xray.toUtf8(), stop);

    co_return deployedNodes(server.name, server.address,
                            DeployedInbounds{values.vmessPorts, values.shadowsocksPorts, values.uuid, domain,
                                             QByteArray::fromStdString(certificate.certhash())});
}

QCoro::Task<QList<db::OutboundHandler>> deployPreset(DeploymentTracker& tracker, db::SshServer server,
                                                     QuickDeployPreset preset, QuickDeployServices services) {
    if (tracker.contains(server.id)) throw engine::AppError(QStringLiteral("Server is under deployment"));
    const TrackedDeployment tracked(tracker, server.id);
    try {
        if (preset.id != kDualCoreFourProtocolsPreset)
            throw engine::AppError(QStringLiteral("Unknown deployment preset: ") + QString::number(preset.id));
        const std::stop_token stop = tracker.stopToken(server.id);
        QList<db::OutboundHandler> nodes = co_await quickDeploy(std::move(server), std::move(services), stop);
        // Cancelled after the files were placed: the user asked for no nodes.
        if (stop.stop_requested()) throw std::runtime_error("cancelled");
        co_return nodes;
    } catch (const std::exception& error) {
        if (tracker.isCancelled(server.id)) {
            engine::logInfo(QStringLiteral("Deployment cancelled: ") + QString::fromUtf8(error.what()));
            throw engine::AppError(QStringLiteral("Deployment cancelled"), QString::fromLatin1(kDeploymentCancelledCode));
        }
        engine::logError(QStringLiteral("Failed to deploy"), error);
        throw;
    }
}

} // namespace servers
