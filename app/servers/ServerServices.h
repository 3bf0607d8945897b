#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace core {
class XApiClient;
}
namespace db {
class AppDatabase;
}
namespace platform {
class SecureStore;
}

namespace servers {

class CoreServerOperations;
class DeploymentTracker;
class DeployCore;
class ServerRecords;
class ServerSecretStore;
class SshConfigBuilder;

// The program's server management services over its secure store, database and API client,
// made once and destroyed in reverse order.
class ServerServices {
public:
    ServerServices(platform::SecureStore& store, db::AppDatabase& database, core::XApiClient& api);
    ~ServerServices();
    ServerServices(const ServerServices&) = delete;
    ServerServices& operator=(const ServerServices&) = delete;

    ServerSecretStore& secrets() { return *m_secrets; }
    ServerRecords& records() { return *m_records; }
    CoreServerOperations& operations() { return *m_operations; }
    // The one record of running deployments, so every page of a server shows the same.
    DeploymentTracker& deploymentTracker() { return *m_tracker; }
    DeployCore& deployCore() { return *m_deployCore; }
    // The address's country through the system resolver and the core's GeoIP data.
    QCoro::Task<std::optional<QString>> countryOf(QString address);

private:
    core::XApiClient& m_api;
    std::unique_ptr<ServerSecretStore> m_secrets;
    std::unique_ptr<ServerRecords> m_records;
    std::unique_ptr<SshConfigBuilder> m_configs;
    std::unique_ptr<CoreServerOperations> m_operations;
    std::unique_ptr<DeploymentTracker> m_tracker;
    std::unique_ptr<DeployCore> m_deployCore;
};

} // namespace servers
