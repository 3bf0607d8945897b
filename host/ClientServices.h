#pragma once

#include "AdminRights.h"
#include "DnsGuard.h"
#include "guard/FilterPlatform.h"
#include "DatabaseSlot.h"
#include "ExitCleanup.h"
#include "StartUpServices.h"
#include "SharedPromise.h"
#include "SecureStore.h"
#include "SystemProxy.h"
#include "UrlLauncher.h"
#include "UrlSchemeRegistrar.h"
#include "LogUploadSender.h"

#include "channels/InProcessMessenger.h"
#include "geo/GeoSources.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class ApiClientSnackBarNotices;
class ConnectionController;
class CoreConfigBuilder;
class CoreController;
class CoreTunnel;
class FileDownloader;
class MessageHost;
class GeoDataService;
class RunConfigBuilder;
class NativeCoreLibraryLoader;
class SnackBarMessageHost;
class StoreConfigSettings;
class SystemPortFinder;
class XApiClient;
class XApiGeoCoreCalls;
} // namespace core
namespace db {
class OutboundRepository;
}
namespace logging {
class LoggingService;
}
namespace logs {
class ConnectionLog;
class DebugLogService;
class LogUploadSender;
class XApiLogUploadApi;
} // namespace logs
namespace nodes {
class HandlerUsability;
class NodeListController;
class RootSubscriptionResults;
class SubscriptionAutoUpdater;
class SubscriptionController;
class UsabilityPool;
}
namespace servers {
class ServerServices;
}
namespace platform {
class DeviceInformation;
class DownloadsFolder;
class NetworkInterfaces;
class SecureStore;
class SystemProxyPlugin;
class UrlLauncher;
} // namespace platform
namespace account {
class AuthClient;
class AuthController;
class AuthUserStore;
} // namespace account
namespace platform::linux {
class GsettingsSystemProxy;
class ProcessCommandRunner;
} // namespace platform::linux
namespace engine {
class Clock;
class TimerClock;
} // namespace engine
namespace hostapi {
class DefaultDnsBlock;
class SystemProxyHostApi;
class WindowsHostApi;
} // namespace hostapi

namespace settings {
class LanguageController;
class SettingsStore;
class SnackBarQueue;
} // namespace settings

namespace shell {
class ConnectionControllerHolder;
class CustomRouteModeSource;
class ConnectionHolder;
class NodeListSelection;
class NodeSelectionEvents;
} // namespace shell

namespace host {

class ChannelDnsBlocking;
class CoreShutdownState;
class HostApiHandlers;
class WindowsHostApiImpl;
class SignInSnackBars;
class DatabaseCustomRouteModes;
class RepositoryFallbackNodes;
class StoreCoreFileSettings;

// What the services take from the machine; empty parts mean the program's own: the desktop's
// gsettings proxy, the process's own rights, the core library and assets beside the executable,
// the public geo mirrors, the link-handler entry in the user's own XDG folders, the nftables DNS
// guard.
struct ClientPlatform {
    std::unique_ptr<platform::SystemProxy> systemProxy;
    QString coreLibraryPath;
    QString assetRoot;
    std::unique_ptr<platform::AdminRights> adminRights;
    std::optional<core::GeoSources> geoSources;
    std::unique_ptr<platform::UrlSchemeRegistrar> urlSchemeRegistrar;
    // The desktop's secret service, the browser the sign-in opens, and the deployment file
    // (empty: the one OMBRIX_DEPLOYMENT_FILE names, else the one beside the program).
    std::unique_ptr<platform::SecureStore> secureStore;
    std::unique_ptr<platform::UrlLauncher> browser;
    QString deploymentFile;
    std::unique_ptr<platform::DnsGuard> dnsGuard;
    // Test knob: the application's shutdown handler takes the notice and never answers.
    bool testShutdownNeverAnswers = false;
    // The languages the user's system prefers; none: the system's own.
    std::optional<QStringList> systemLanguages = std::nullopt;
};

// The long-lived services of one run. The platform services exist from construction; the
// rest is made by the start-up steps, in their order, and destroyed in reverse. The getters
// below the start-up steps are valid once shell::startUp has finished.
class ClientServices final : public shell::StartUpServices {
public:
    // supportDirectory: settings, database and core files live here.
    explicit ClientServices(const QString& supportDirectory, ClientPlatform platform = {});
    ~ClientServices() override;
    ClientServices(const ClientServices&) = delete;
    ClientServices& operator=(const ClientServices&) = delete;

    // Before anything else touches the desktop's proxy: puts back the user's setting that an
    // earlier run left replaced by its own (killed before its clean-up). Never throws.
    QCoro::Task<> restoreLeftoverSystemProxy();

    // The window step of the start-up: sizes, places and shows the window.
    void setInitWindow(std::function<QCoro::Task<>()> initWindow) { m_initWindow = std::move(initWindow); }

    QCoro::Task<> initBackendClient() override;
    QCoro::Task<> initSettingsStore() override;
    QCoro::Task<> configureLogging() override;
    void disableFileLogging() override;
    QCoro::Task<> initAppDirectory() override;
    void createSecureStoreOptions() override;
    QCoro::Task<> initDatabase() override;
    QCoro::Task<> initWindow() override;
    QCoro::Task<bool> isRunningAsAdmin() override;
    // Also settles a fresh profile's inbound mode by the rights the program has.
    void setRunningAsAdministrator(bool elevated) override;
    QCoro::Task<> prepareCoreFiles() override;
    void createSubscriptionAutoUpdater() override;
    void createCoreController() override;
    QCoro::Task<> startXApiClient() override;
    // Resumes once the stored nodes, read at the start, have reached the views that show them;
    // throws when the services go first.
    QCoro::Task<> nodeRowsPublished();
    void bindAppMessageApi() override;
    settings::Language interfaceLanguage() const override;

    engine::channels::BinaryMessenger& messenger() { return m_messenger; }
    settings::SnackBarQueue& snackBars() { return *m_snackBars; }
    core::MessageHost& messages();
    settings::SettingsStore& settings() { return *m_settings; }
    settings::LanguageController& language() { return *m_language; }
    // Throws the slot's error while initDatabase has not made the database.
    db::AppDatabase& database() { return m_database.get(); }
    core::XApiClient& xApiClient() { return *m_xApi; }
    core::CoreController& coreController() { return *m_coreController; }
    // Builds the core's configuration from the store, as each start does.
    core::RunConfigBuilder& runConfigBuilder() { return *m_runConfig; }
    core::ConnectionController& connectionController() { return *m_connection; }
    shell::ConnectionHolder& connectionHolder();
    shell::NodeSelectionEvents& nodeSelection();
    nodes::NodeListController& nodeList() { return *m_nodeList; }
    nodes::HandlerUsability& handlerUsability() { return *m_handlerUsability; }
    nodes::SubscriptionAutoUpdater& subscriptionAutoUpdater() { return *m_autoUpdater; }
    nodes::SubscriptionController& subscriptionController() { return *m_subscriptionController; }
    // Where update results are shown; the failure detail opens over the window it is given.
    nodes::RootSubscriptionResults& subscriptionResults() { return *m_subscriptionResults; }
    logs::ConnectionLog& connectionLog() { return *m_connectionLog; }
    db::OutboundRepository& nodeRepository() { return *m_nodeRepository; }
    servers::ServerServices& serverServices() { return *m_servers; }
    logging::LoggingService& loggingService() { return *m_logging; }
    // Valid once configureLogging ran.
    logs::DebugLogService& debugLogs() { return *m_debugLogs; }
    shell::CustomRouteModeSource& customRouteModes();
    hostapi::SystemProxyHostApi& systemProxy() { return *m_systemProxyClient; }
    platform::UrlSchemeRegistrar& urlSchemeRegistrar() { return *m_urlSchemeRegistrar; }
    bool runningAsAdministrator() const { return m_elevated; }
    engine::Clock& clock();
    platform::SecureStore& secureStore() { return *m_secureStore; }
    // Valid once initBackendClient ran; without a back end sign-in says it is unavailable.
    account::AuthUserStore& auth() { return *m_auth; }
    account::AuthController& authController() { return *m_authController; }
    // Null until the core controller exists.
    ExitCleanup* exitCleanup() { return m_exitCleanup.get(); }
    // The orderly end of gRPC (RpcEnd), once the loop has ended and before these services go.
    void endCoreConnections();

private:
    logs::LogUploadTarget logUploadTarget() const;
    QCoro::Task<> loadNodesThenGeoData();

    QString m_supportDirectory;
    QString m_assetRoot;
    QString m_coreLibraryPath;
    core::GeoSources m_geoSources;
    bool m_elevated = false;
    std::function<QCoro::Task<>()> m_initWindow;
    // Made first and gone last: the sleeps still waiting when it goes end with it, after every
    // service that sleeps on it.
    std::unique_ptr<engine::TimerClock> m_clock;
    std::unique_ptr<settings::SnackBarQueue> m_snackBars;
    engine::channels::InProcessMessenger m_messenger;
    std::unique_ptr<platform::linux::ProcessCommandRunner> m_commands;
    std::unique_ptr<platform::SystemProxy> m_desktopProxy;
    // The desktop proxy when it is the program's own gsettings one; it keeps a state file.
    platform::linux::GsettingsSystemProxy* m_gsettingsProxy = nullptr;
    bool m_testShutdownNeverAnswers = false;
    QStringList m_systemLanguages;
    std::unique_ptr<platform::SystemProxyPlugin> m_systemProxyPlugin;
    std::unique_ptr<hostapi::SystemProxyHostApi> m_systemProxyClient;
    std::unique_ptr<platform::AdminRights> m_adminRights;
    std::unique_ptr<platform::UrlSchemeRegistrar> m_urlSchemeRegistrar;
    std::unique_ptr<platform::SecureStore> m_secureStore;
    std::unique_ptr<platform::UrlLauncher> m_browser;
    QString m_deploymentFile;
    std::unique_ptr<SignInSnackBars> m_signInNotices;
    std::unique_ptr<account::AuthClient> m_authClient;
    std::unique_ptr<account::AuthUserStore> m_auth;
    std::unique_ptr<account::AuthController> m_authController;
    std::shared_ptr<core::NativeCoreLibraryLoader> m_library;
    std::unique_ptr<core::SystemPortFinder> m_ports;
    // The host API: the program's end serves the guard and the rights check on the messenger,
    // the application's end asks it, as the two ends of one process do.
    std::unique_ptr<platform::guard::FilterPlatform> m_filterPlatform;  // before the guard that uses it
    std::unique_ptr<platform::DnsGuard> m_dnsGuard;
    std::unique_ptr<WindowsHostApiImpl> m_hostApiImpl;
    std::unique_ptr<HostApiHandlers> m_hostApiHandlers;
    std::unique_ptr<hostapi::WindowsHostApi> m_hostApi;
    std::unique_ptr<platform::NetworkInterfaces> m_interfaces;
    std::unique_ptr<hostapi::DefaultDnsBlock> m_dnsBlock;
    std::unique_ptr<ChannelDnsBlocking> m_dns;

    // Set as the services end: a failure reported after then is only logged.
    bool m_ending = false;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<settings::LanguageController> m_language;
    std::unique_ptr<core::SnackBarMessageHost> m_messages;
    std::unique_ptr<core::ApiClientSnackBarNotices> m_apiNotices;
    // The log upload's parts, made before the logging that keeps the upload service.
    std::unique_ptr<platform::DeviceInformation> m_deviceInfo;
    std::unique_ptr<platform::DownloadsFolder> m_downloads;
    std::unique_ptr<logs::XApiLogUploadApi> m_logUploadApi;
    std::unique_ptr<logs::LogUploadSender> m_logUploadSender;
    std::unique_ptr<logging::LoggingService> m_logging;
    std::unique_ptr<logs::DebugLogService> m_debugLogs;
    db::DatabaseSlot m_database;
    std::unique_ptr<DatabaseCustomRouteModes> m_customRouteModes;
    std::unique_ptr<core::XApiClient> m_xApi;
    std::unique_ptr<core::XApiGeoCoreCalls> m_geoCalls;
    std::unique_ptr<RepositoryFallbackNodes> m_fallbackNodes;
    std::unique_ptr<StoreCoreFileSettings> m_coreFileSettings;
    std::unique_ptr<core::FileDownloader> m_downloader;
    std::unique_ptr<core::GeoDataService> m_geoData;
    std::unique_ptr<core::CoreTunnel> m_tunnel;
    std::unique_ptr<core::StoreConfigSettings> m_configSettings;
    std::unique_ptr<core::CoreConfigBuilder> m_configBuilder;
    std::unique_ptr<core::RunConfigBuilder> m_runConfig;
    std::unique_ptr<db::OutboundRepository> m_nodeRepository;
    // Listened to by the core controller and the node list, so it goes after them.
    std::unique_ptr<nodes::RootSubscriptionResults> m_subscriptionResults;
    std::unique_ptr<nodes::SubscriptionAutoUpdater> m_autoUpdater;
    std::unique_ptr<nodes::SubscriptionController> m_subscriptionController;
    std::unique_ptr<servers::ServerServices> m_servers;
    std::unique_ptr<nodes::UsabilityPool> m_usabilityPool;
    std::unique_ptr<nodes::HandlerUsability> m_handlerUsability;
    std::unique_ptr<core::CoreController> m_coreController;
    // Registered with the core controller for its life, so it goes first.
    std::unique_ptr<nodes::NodeListController> m_nodeList;
    // Follows the core's status from the start, whether or not its page is open; it too goes
    // before the core controller, and after the window's pages that show it.
    std::unique_ptr<logs::ConnectionLog> m_connectionLog;
    std::unique_ptr<shell::NodeListSelection> m_nodeSelection;
    std::unique_ptr<CoreShutdownState> m_shutdownState;
    std::unique_ptr<core::ConnectionController> m_connection;
    std::unique_ptr<shell::ConnectionControllerHolder> m_holder;
    std::unique_ptr<ExitCleanup> m_exitCleanup;
    // Kept when the stored nodes are loaded; goes first, so a waiter still there ends while the
    // services it would use are whole.
    engine::SharedPromise<void> m_nodesLoaded;
    // Kept when the stored nodes reach the views, before their paint; the window waits for it.
    engine::SharedPromise<void> m_rowsPublished;
};

} // namespace host
