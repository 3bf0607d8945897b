#pragma once

#include "ExitCleanup.h"
#include "HostStubs.h"
#include "SystemProxy.h"

#include "channels/InProcessMessenger.h"

#include <QString>

#include <memory>

namespace core {
class ConnectionController;
class CoreConfigBuilder;
class CoreController;
class CoreTunnel;
class RunConfigBuilder;
class NativeCoreLibraryLoader;
class SnackBarMessageHost;
class StoreConfigSettings;
class SystemPortFinder;
} // namespace core
namespace db {
class AppDatabase;
}
namespace platform {
class SystemProxyPlugin;
} // namespace platform
namespace platform::linux {
class ProcessCommandRunner;
} // namespace platform::linux
namespace engine {
class SystemClock;
}
namespace shell {
class ConnectionControllerHolder;
class LanguageController;
class SettingsStore;
class SnackBarQueue;
class SystemProxyHostApi;
} // namespace shell

namespace host {

// What the services take from the machine; empty parts mean the program's own: the desktop's
// gsettings proxy, the core library and assets beside the executable.
struct ClientPlatform {
    std::unique_ptr<platform::SystemProxy> systemProxy;
    QString coreLibraryPath;
    QString assetRoot;
};

// The long-lived services of one run, made in dependency order and destroyed in reverse.
class ClientServices {
public:
    // supportDirectory: settings, database and core files live here.
    explicit ClientServices(const QString& supportDirectory, ClientPlatform platform = {});
    ~ClientServices();
    ClientServices(const ClientServices&) = delete;
    ClientServices& operator=(const ClientServices&) = delete;

    shell::SettingsStore& settings() { return *m_settings; }
    shell::LanguageController& language() { return *m_language; }
    core::CoreController& coreController() { return *m_coreController; }
    core::ConnectionController& connectionController() { return *m_connection; }
    shell::ConnectionHolder& connectionHolder();
    shell::NodeSelectionEvents& nodeSelection() { return m_nodeSelection; }
    shell::CustomRouteModeSource& customRouteModes() { return m_customRouteModes; }
    shell::SystemProxyHostApi& systemProxy() { return *m_systemProxyClient; }
    bool runningAsAdministrator() const { return m_elevated; }
    ExitCleanup& exitCleanup() { return *m_exitCleanup; }

private:
    QString m_supportDirectory;
    QString m_assetRoot;
    bool m_elevated = false;
    std::unique_ptr<engine::SystemClock> m_clock;
    std::unique_ptr<shell::SettingsStore> m_settings;
    std::unique_ptr<shell::LanguageController> m_language;
    std::unique_ptr<shell::SnackBarQueue> m_snackBars;
    std::unique_ptr<db::AppDatabase> m_database;
    engine::channels::InProcessMessenger m_messenger;
    std::unique_ptr<platform::linux::ProcessCommandRunner> m_commands;
    std::unique_ptr<platform::SystemProxy> m_desktopProxy;
    std::unique_ptr<platform::SystemProxyPlugin> m_systemProxyPlugin;
    std::unique_ptr<shell::SystemProxyHostApi> m_systemProxyClient;
    UnavailableDnsBlocking m_dns;
    NoSubscriptionUpdates m_subscriptions;
    LoggedHandlerErrors m_handlerErrors;
    NoNodeSelection m_nodeSelection;
    NoCustomRouteModes m_customRouteModes;
    std::unique_ptr<core::SnackBarMessageHost> m_messages;
    std::shared_ptr<core::NativeCoreLibraryLoader> m_library;
    std::unique_ptr<core::CoreTunnel> m_tunnel;
    std::unique_ptr<core::StoreConfigSettings> m_configSettings;
    std::unique_ptr<core::SystemPortFinder> m_ports;
    std::unique_ptr<core::CoreConfigBuilder> m_configBuilder;
    std::unique_ptr<core::RunConfigBuilder> m_runConfig;
    std::unique_ptr<core::CoreController> m_coreController;
    std::unique_ptr<core::ConnectionController> m_connection;
    std::unique_ptr<shell::ConnectionControllerHolder> m_holder;
    std::unique_ptr<ExitCleanup> m_exitCleanup;
};

} // namespace host
