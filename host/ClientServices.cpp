#include "ClientServices.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "Clock.h"
#include "ConnectionController.h"
#include "ConnectionControllerHolder.h"
#include "CoreConfigBuilder.h"
#include "CoreController.h"
#include "CoreLoggerSettings.h"
#include "CoreLibraryPath.h"
#include "CoreTunnel.h"
#include "CoreTunnelWindows.h"
#include "DatabaseEnvironment.h"
#include "GeoFilePaths.h"
#include "LanguageController.h"
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "RunConfigBuilder.h"
#include "SettingsStore.h"
#include "SnackBarMessageHost.h"
#include "SnackBarQueue.h"
#include "StoreConfigSettings.h"
#include "SystemProxyHostApi.h"
#include "SystemProxyPlugin.h"
#include "geo/StaticGeo.h"
#include "linux/CommandRunner.h"
#include "linux/GsettingsSystemProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <unistd.h>

namespace host {

namespace {
// How long quitting waits for each TUN clean-up step before it goes on.
constexpr std::chrono::seconds kQuitStepLimit{5};

QString assetRoot() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + core::kAssetFolderName);
}
} // namespace

// The configuration builder as the core controller asks for it.
class BuilderAdapter final : public core::RunConfigBuilder {
public:
    explicit BuilderAdapter(core::CoreConfigBuilder& builder) : m_builder(builder) {}
    QCoro::Task<x::YxConfig> buildRunConfig(std::optional<std::string> certificate) override {
        co_return co_await m_builder.buildRunConfig(std::move(certificate));
    }

private:
    core::CoreConfigBuilder& m_builder;
};

ClientServices::ClientServices(const QString& supportDirectory, ClientPlatform platform)
    : m_supportDirectory(supportDirectory),
      m_assetRoot(platform.assetRoot.isEmpty() ? assetRoot() : platform.assetRoot) {
    QDir().mkpath(supportDirectory);
    m_elevated = ::geteuid() == 0;
    m_clock = std::make_unique<engine::SystemClock>();
    m_settings = std::make_unique<shell::SettingsStore>(supportDirectory);
    m_language = std::make_unique<shell::LanguageController>(*m_settings, QLocale::system().uiLanguages());
    m_snackBars = std::make_unique<shell::SnackBarQueue>(*m_clock);
    m_database = std::make_unique<db::AppDatabase>(supportDirectory, db::standardEnvironment(supportDirectory));
    m_commands = std::make_unique<platform::linux::ProcessCommandRunner>();
    if (platform.systemProxy)
        m_desktopProxy = std::move(platform.systemProxy);
    else
        m_desktopProxy = std::make_unique<platform::linux::GsettingsSystemProxy>(*m_commands);
    m_systemProxyPlugin = std::make_unique<platform::SystemProxyPlugin>(m_messenger, *m_desktopProxy);
    m_systemProxyClient = std::make_unique<shell::SystemProxyHostApi>(m_messenger);
    m_messages = std::make_unique<core::SnackBarMessageHost>(*m_snackBars, *m_language);
    m_library = std::make_shared<core::NativeCoreLibraryLoader>(
        platform.coreLibraryPath.isEmpty() ? core::apiLibraryPath() : platform.coreLibraryPath);
    m_tunnel = std::make_unique<core::CoreTunnel>(std::make_unique<core::CoreTunnelWindows>(m_library));
    m_configSettings = std::make_unique<core::StoreConfigSettings>(*m_settings);
    m_ports = std::make_unique<core::SystemPortFinder>();

    const core::GeoFilePaths geo = core::geoFilePathsIn(supportDirectory);
    core::CoreConfigBuilder::Dependencies deps{
        *m_database,
        *m_configSettings,
        [this](int count) -> QCoro::Task<std::vector<int>> {
            const std::vector<quint16> ports = m_ports->findFreePorts(count);
            co_return std::vector<int>(ports.begin(), ports.end());
        },
        []() -> QCoro::Task<> { co_return; },  // no TUN driver library to fetch on Linux
        QString(),
        []() -> QCoro::Task<bool> { co_return false; },
        {geo.geosite, geo.geoip, geo.geositeSimplified, geo.geoipSimplified},
        [this]() -> QCoro::Task<> { co_await core::writeStaticGeo(m_assetRoot, m_supportDirectory); },
        []() -> QCoro::Task<> {
            throw engine::AppError(QStringLiteral("geo downloads are not available in this build"));
            co_return;
        },
        []() -> QCoro::Task<logs::CoreLoggerSettings> { co_return logs::CoreLoggerSettings{}; },
        [this] { return m_language->language(); },
        [this](const QString& text, std::chrono::seconds duration) {
            m_snackBars->showSnackBar(text, std::chrono::duration_cast<std::chrono::milliseconds>(duration));
        },
        [] {},
    };
    m_configBuilder = std::make_unique<core::CoreConfigBuilder>(std::move(deps));
    m_runConfig = std::make_unique<BuilderAdapter>(*m_configBuilder);
    m_coreController = std::make_unique<core::CoreController>(core::CoreControllerServices{
        *m_tunnel, *m_library, *m_runConfig, *m_settings, *m_database, *m_systemProxyClient, m_dns, *m_messages,
        m_subscriptions, m_handlerErrors, QDir(supportDirectory).filePath(QStringLiteral("tunnel_logs"))});
    m_connection = std::make_unique<core::ConnectionController>(*m_settings, *m_coreController, *m_database,
                                                                *m_messages, m_elevated);
    m_connection->add(core::ConnectionControllerStarted{});
    m_holder = std::make_unique<shell::ConnectionControllerHolder>(*m_connection);
    m_exitCleanup = std::make_unique<ExitCleanup>(
        ExitCleanup::Steps{
            [this] { return m_coreController->systemProxySet(); },
            [this] { m_coreController->clearSystemProxySet(); },
            [this] { return m_systemProxyClient->remove(); },
            [this] {
                const core::YxStatus status = m_coreController->status();
                return m_settings->inboundMode() == shell::InboundMode::tun && status != core::YxStatus::disconnected;
            },
            [this] { return m_dns.unblockDefaultDns(); },
            [this] { return m_coreController->stopCore(); },
        },
        kQuitStepLimit);
}

ClientServices::~ClientServices() = default;

shell::ConnectionHolder& ClientServices::connectionHolder() { return *m_holder; }

} // namespace host
