#include "DevcoreStack.h"

#include "ConnectionController.h"
#include "CoreConfigRunBuilder.h"
#include "CoreController.h"

#include "AppDatabase.h"
#include "CoreConfigBuilder.h"
#include "CoreLoggerSettings.h"
#include "CoreTunnelWindows.h"
#include "DatabaseEnvironment.h"
#include "GeoFilePaths.h"
#include "GeoPaths.h"
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "SettingsStore.h"
#include "StoreConfigSettings.h"
#include "XApiClient.h"
#include "XApiClientStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QFile>

namespace core::testing {
namespace {

// An empty file where none is: the geo files are the geo data service's business, and the
// development core reads none of them.
void touch(const QString& path) {
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.close();
}

QCoro::Task<std::vector<int>> freePorts(SystemPortFinder& finder, int count) {
    std::vector<int> ports;
    for (const quint16 port : finder.findFreePorts(count)) ports.push_back(port);
    co_return ports;
}

} // namespace

DevcoreStack::DevcoreStack(const QString& coreLibraryPath, const QString& supportDirectory,
                           DevcoreStackOptions options)
    : m_supportDirectory(supportDirectory),
      m_devcore(coreLibraryPath),
      m_loader(std::make_shared<NativeCoreLibraryLoader>(coreLibraryPath)),
      m_settings(std::make_unique<settings::SettingsStore>(supportDirectory)),
      m_database(std::make_unique<db::AppDatabase>(supportDirectory, db::standardEnvironment(supportDirectory))),
      m_ports(std::make_unique<SystemPortFinder>()),
      m_tunnel(std::make_unique<CoreTunnel>(std::make_unique<CoreTunnelWindows>(m_loader))),
      m_apiClient(std::make_unique<XApiClient>(geoFilePathsIn(supportDirectory))),
      m_configSettings(std::make_unique<StoreConfigSettings>(*m_settings)),
      m_host(options.desktopHost ? options.desktopHost(m_messenger, dnsGuard, adminRights)
                                 : std::make_unique<DesktopHostStub>(m_messenger, dnsGuard, adminRights)) {
    interfaces.interfaces = {{QStringLiteral("lo"), 1}, {QStringLiteral("xtun"), 7}};
    for (const QString& path : {geositeFilePath(supportDirectory), geoIpFilePath(supportDirectory),
                                geositeSimplifiedPath(supportDirectory), geoIpSimplifiedPath(supportDirectory)})
        touch(path);

    m_builder = std::make_unique<CoreConfigBuilder>(CoreConfigBuilder::Dependencies{
        .database = *m_database,
        .settings = *m_configSettings,
        .findFreePorts = [this](int count) { return freePorts(*m_ports, count); },
        // The driver is only fetched on Windows-style installs; here its presence is assumed.
        .ensureWintun = [this]() -> QCoro::Task<> {
            ++wintunChecks;
            co_return;
        },
        .wintunBinDirectory = wintunBinDirectory(supportDirectory),
        .defaultNicHasGlobalV6 = [this] { return m_apiClient->defaultNicHasGlobalV6(); },
        .geoFiles = {geositeFilePath(supportDirectory), geoIpFilePath(supportDirectory),
                     geositeSimplifiedPath(supportDirectory), geoIpSimplifiedPath(supportDirectory)},
        .writeStaticGeo = []() -> QCoro::Task<> { co_return; },
        .downloadGeo = [this]() -> QCoro::Task<> {
            ++geoDownloads;
            co_return;
        },
        .buildCoreLoggerConfig = options.loggerConfig
                                     ? options.loggerConfig
                                     : []() -> QCoro::Task<logging::CoreLoggerSettings> { co_return logging::CoreLoggerSettings{}; },
        .language = [this] { return messages.language; },
        .showSnackBar = [this](const QString& text, std::chrono::seconds duration) {
            messages.showText(text, duration);
        },
        .hideSnackBar = [] {},
    });
    m_runBuilder = options.runConfigBuilder ? options.runConfigBuilder(*m_settings, *m_database)
                                            : std::make_unique<CoreConfigRunBuilder>(*m_builder);
    m_controller = std::make_unique<CoreController>(
        CoreControllerServices{*m_tunnel, *m_loader, *m_runBuilder, *m_settings, *m_database, m_systemProxyClient,
                               m_dns, messages, subscriptions, handlerErrors,
                               QDir(supportDirectory).filePath(options.tunnelLogFolder)});
}

DevcoreStack::~DevcoreStack() = default;

void DevcoreStack::settle() {
    const auto quiet = [this] {
        const YxStatus status = m_tunnel->status();
        return !m_controller->isBusy() && !m_builder->isBuilding() && status != YxStatus::connecting &&
               status != YxStatus::disconnecting;
    };
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 kLimitMs = 60'000;
    constexpr qint64 kAfterMs = 100;
    while (!quiet() && clock.elapsed() < kLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    const qint64 settled = clock.elapsed();
    while (clock.elapsed() - settled < kAfterMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QCoro::Task<> DevcoreStack::openDatabase() { co_await m_database->run([](db::Connection&) {}); }

QCoro::Task<> DevcoreStack::start() {
    co_await openDatabase();
    // Built apart from the co_await: g++ 12 destroys a braced temporary's members twice there.
    XApiClientStartOptions options{*m_loader, *m_ports, m_database->filePath(), m_tunnel->statusStream()};
    co_await startXApiClient(*m_apiClient, std::move(options));
    const bool elevated = co_await m_hostApi.isRunningAsAdmin();
    m_connection = std::make_unique<ConnectionController>(*m_settings, *m_controller, *m_database, messages, elevated);
    m_connection->add(ConnectionControllerStarted{});
}

} // namespace core::testing
