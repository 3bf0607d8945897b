/*
 * Builds the server services in dependency order and turns an address into a country code. The
 * records and the SSH settings builder use one secret store, so their changes to an entry meet in
 * the same queue, and the operations and the deploy core use one settings builder.
 */
#include "ServerServices.h"

#include "CoreServerOperations.h"
#include "CountryLookup.h"
#include "DeploymentTracker.h"
#include "Manager.h"
#include "QuickDeploy.h"
#include "ServerRecords.h"
#include "ServerSecretStore.h"
#include "SshConfigBuilder.h"
#include "XApiClient.h"

namespace servers {

// Members are initialised in the order the class declares them, so m_secrets and m_configs must
// stay declared before the services that take references to them.
ServerServices::ServerServices(platform::SecureStore& store, db::AppDatabase& database, core::XApiClient& api)
    : m_api(api), m_secrets(std::make_unique<ServerSecretStore>(store)),
      m_records(std::make_unique<ServerRecords>(db::AppDatabaseManagers(database), *m_secrets)),
      m_configs(std::make_unique<SshConfigBuilder>(
          *m_secrets, [&api](x::api::ServerSshConfig config) { return api.getServerPublicKey(std::move(config)); })),
      m_operations(std::make_unique<CoreServerOperations>(api, *m_configs)),
      m_tracker(std::make_unique<DeploymentTracker>()),
      m_deployCore(std::make_unique<XApiDeployCore>(api, *m_configs)) {}

ServerServices::~ServerServices() = default;

QCoro::Task<std::optional<QString>> ServerServices::countryOf(QString address) {
    core::XApiClient& api = m_api;
    GeoIpLookup lookup = [&api](x::api::GeoIPRequest request) { return api.lookupGeoIp(std::move(request)); };
    NameResolver resolve = systemResolver();
    co_return co_await getCountryCode(std::move(address), std::move(lookup), std::move(resolve));
}

} // namespace servers
