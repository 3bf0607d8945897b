#pragma once

#include "DesktopHostStub.h"
#include "DevcoreControls.h"
#include "RecordingSinks.h"

#include "CoreTunnel.h"
#include "DefaultDnsBlock.h"
#include "SystemProxyHostApi.h"
#include "SystemProxyPlugin.h"
#include "WindowsHostApi.h"
#include "channels/InProcessMessenger.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/RecordingDnsGuard.h"
#include "fakes/RecordingSystemProxy.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class AppDatabase;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace logging {
struct CoreLoggerSettings;
}

namespace core {
class ConnectionController;
class CoreConfigBuilder;
class CoreConfigRunBuilder;
class CoreController;
class NativeCoreLibraryLoader;
class RunConfigBuilder;
class StoreConfigSettings;
class SystemPortFinder;
class XApiClient;
} // namespace core

namespace core::testing {

struct DevcoreStackOptions {
    // Stands in for the real configuration builder when set.
    std::function<std::unique_ptr<RunConfigBuilder>(settings::SettingsStore&, db::AppDatabase&)> runConfigBuilder;
    QString tunnelLogFolder = QStringLiteral("tunnel_logs");
    // The core's logging section; the defaults (no debug file) when not set.
    std::function<QCoro::Task<logging::CoreLoggerSettings>()> loggerConfig;
    // The desktop program's end of the host API over the stack's messenger, DNS guard and
    // rights check; a stand-in when not set.
    std::function<std::unique_ptr<DesktopHostEnd>(engine::channels::BinaryMessenger&, platform::DnsGuard&,
                                                  const platform::AdminRights&)>
        desktopHost;
};

// The road of a connect as the application builds it, over the development core: settings
// file and database in the support folder, the real configuration builder, the API client,
// the tunnel worker, the core controller and the connection state. The desktop's side is
// recorded: its proxy setting, its DNS guard, and the tunnel device "xtun" at index 7.
class DevcoreStack {
public:
    DevcoreStack(const QString& coreLibraryPath, const QString& supportDirectory, DevcoreStackOptions options = {});
    ~DevcoreStack();
    DevcoreStack(const DevcoreStack&) = delete;
    DevcoreStack& operator=(const DevcoreStack&) = delete;

    // The start-up part: the database opened, the API server and client started, the
    // administrator check asked of the desktop, and the connection state made and started.
    QCoro::Task<> start();
    // Only the first step of start(): the database with its default rows.
    QCoro::Task<> openDatabase();
    // Runs the UI loop until no start, stop, restart or build is under way and the tunnel's
    // status is settled, then a little longer for the replies on their way: what a test's
    // teardown calls before it takes down anything that work may come back to.
    void settle();

    DevcoreControls& devcore() { return m_devcore; }
    settings::SettingsStore& settings() { return *m_settings; }
    db::AppDatabase& database() { return *m_database; }
    CoreTunnel& tunnel() { return *m_tunnel; }
    CoreController& coreController() { return *m_controller; }
    ConnectionController& connection() { return *m_connection; }
    XApiClient& apiClient() { return *m_apiClient; }
    RunConfigBuilder& runConfigBuilder() { return *m_runBuilder; }

    // The desktop's side.
    platform::fakes::RecordingSystemProxy systemProxy;
    platform::fakes::RecordingDnsGuard dnsGuard;
    RecordingMessageHost messages;
    FakeSubscriptionUpdates subscriptions;
    RecordingHandlerErrors handlerErrors;
    platform::fakes::FakeAdminRights adminRights;
    platform::fakes::FakeNetworkInterfaces interfaces;
    int wintunChecks = 0;
    int geoDownloads = 0;

private:
    QString m_supportDirectory;
    DevcoreControls m_devcore;
    std::shared_ptr<NativeCoreLibraryLoader> m_loader;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<db::AppDatabase> m_database;
    std::unique_ptr<SystemPortFinder> m_ports;
    std::unique_ptr<CoreTunnel> m_tunnel;
    std::unique_ptr<XApiClient> m_apiClient;
    std::unique_ptr<StoreConfigSettings> m_configSettings;
    std::unique_ptr<CoreConfigBuilder> m_builder;
    std::unique_ptr<RunConfigBuilder> m_runBuilder;
    engine::channels::InProcessMessenger m_messenger;
    platform::SystemProxyPlugin m_systemProxyPlugin{m_messenger, systemProxy};
    hostapi::SystemProxyHostApi m_systemProxyClient{m_messenger};
    std::unique_ptr<DesktopHostEnd> m_host;
    hostapi::WindowsHostApi m_hostApi{m_messenger};
    hostapi::DefaultDnsBlock m_dnsBlock{m_hostApi, interfaces};
    ShellDnsBlocking m_dns{m_dnsBlock};
    std::unique_ptr<CoreController> m_controller;
    std::unique_ptr<ConnectionController> m_connection;
};

} // namespace core::testing
