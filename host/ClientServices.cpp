#include "ClientServices.h"

#include "LowPriorityCall.h"
#include "ServerServices.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

#include "guard/FilterDnsGuard.h"
#include "linux/NftFilterPlatform.h"

#include "ApiClientSnackBarNotices.h"
#include "ChannelDnsBlocking.h"
#include "DefaultDnsBlock.h"
#include "HostApiHandlers.h"
#include "WindowsHostApi.h"
#include "WindowsHostApiImpl.h"
#include "AuthClient.h"
#include "AuthController.h"
#include "AuthUserStore.h"
#include "Deployment.h"
#include "DebugLogService.h"
#include "LogUploadDeployment.h"
#include "LogUploadSender.h"
#include "LogUploadService.h"
#include "XApiLogUploadApi.h"
#include "linux/LinuxDeviceInformation.h"
#include "linux/XdgDownloadsFolder.h"
#include "SignInSnackBars.h"
#include "AppDatabase.h"
#include "AppError.h"
#include "AppMessageApi.h"
#include "Clock.h"
#include "ConnectionController.h"
#include "ConnectionLog.h"
#include "ConnectionControllerHolder.h"
#include "CoreConfigBuilder.h"
#include "CoreConfigRunBuilder.h"
#include "CoreController.h"
#include "CoreLibraryBindings.h"
#include "CoreLibraryPath.h"
#include "CoreTunnel.h"
#include "CoreTunnelWindows.h"
#include "DatabaseCustomRouteModes.h"
#include "DatabaseEnvironment.h"
#include "Detach.h"
#include "GeoFilePaths.h"
#include "LanguageController.h"
#include "Log.h"
#include "LoggingService.h"
#include "HandlerUsability.h"
#include "NodeListController.h"
#include "NodeListSelection.h"
#include "OutboundRepository.h"
#include "UsabilityPool.h"
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "PrivateFiles.h"
#include "RepositoryFallbackNodes.h"
#include "RpcEnd.h"
#include "DamagedDatabase.h"
#include "RootSubscriptionResults.h"
#include "RunConfigBuilder.h"
#include "AppLocalizations.h"
#include "SettingsStore.h"
#include "SnackBarMessageHost.h"
#include "SnackBarQueue.h"
#include "StartFailure.h"
#include "StoreConfigSettings.h"
#include "StoreCoreFileSettings.h"
#include "SubscriptionAutoUpdater.h"
#include "SubscriptionController.h"
#include "SystemProxyHostApi.h"
#include "SystemProxyPlugin.h"
#include "TimerClock.h"
#include "XApiClient.h"
#include "XApiClientStart.h"
#include "geo/FileDownloader.h"
#include "geo/GeoDataService.h"
#include "geo/StaticGeo.h"
#include "geo/XApiGeoCoreCalls.h"
#include "linux/CommandRunner.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"
#include "linux/DesktopUrlLauncher.h"
#include "linux/GsettingsSystemProxy.h"
#include "linux/KeychainSecureStore.h"
#include "linux/ProcessAdminRights.h"
#include "linux/QtNetworkInterfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <random>

namespace host {

namespace {
// The program's end, from the quit's clean-up to the core's API server stopped, however the
// core behaves.
constexpr std::chrono::seconds kExitLimit{2};

QString assetRoot() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + core::kAssetFolderName);
}

db::UiLanguage uiLanguageOf(settings::Language language) {
    return language == settings::Language::zh ? db::UiLanguage::Chinese : db::UiLanguage::English;
}

// Wakes its waiter when the application's loop has ended. A handler that never answers waits
// on it instead of a timer, so its task, and the caller's waiting on it, end before the process.
struct UntilQuit {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                         [waiter] { waiter.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

// What the end of the login session changes in the core controller.
class CoreShutdownState final : public hostapi::ShutdownState {
public:
    explicit CoreShutdownState(core::CoreController& controller) : m_controller(controller) {}
    void setShuttingDown() override { m_controller.setShuttingDown(); }
    bool systemProxySet() const override { return m_controller.systemProxySet(); }
    void clearSystemProxySet() override { m_controller.clearSystemProxySet(); }

private:
    core::CoreController& m_controller;
};

ClientServices::ClientServices(const QString& supportDirectory, ClientPlatform platform)
    : m_supportDirectory(supportDirectory),
      m_assetRoot(platform.assetRoot.isEmpty() ? assetRoot() : platform.assetRoot),
      m_coreLibraryPath(platform.coreLibraryPath.isEmpty() ? core::apiLibraryPath() : platform.coreLibraryPath),
      m_geoSources(platform.geoSources.value_or(core::GeoSources{})) {
    m_clock = std::make_unique<engine::TimerClock>();
    m_snackBars = std::make_unique<settings::SnackBarQueue>(*m_clock);
    m_commands = std::make_unique<platform::linux::ProcessCommandRunner>();
    if (platform.systemProxy)
        m_desktopProxy = std::move(platform.systemProxy);
    else {
        auto gsettings = std::make_unique<platform::linux::GsettingsSystemProxy>(
            *m_commands, platform::linux::SystemProxyStateFile(
                             QDir(m_supportDirectory).filePath(QStringLiteral("system_proxy_state.json"))));
        m_gsettingsProxy = gsettings.get();
        m_desktopProxy = std::move(gsettings);
    }
    m_testShutdownNeverAnswers = platform.testShutdownNeverAnswers;
    m_systemLanguages = platform.systemLanguages.value_or(QLocale::system().uiLanguages());
    m_systemProxyPlugin = std::make_unique<platform::SystemProxyPlugin>(m_messenger, *m_desktopProxy);
    m_systemProxyClient = std::make_unique<hostapi::SystemProxyHostApi>(m_messenger);
    m_adminRights = platform.adminRights ? std::move(platform.adminRights)
                                         : std::make_unique<platform::linux::ProcessAdminRights>();
    if (platform.urlSchemeRegistrar)
        m_urlSchemeRegistrar = std::move(platform.urlSchemeRegistrar);
    else
        m_urlSchemeRegistrar = std::make_unique<platform::linux::DesktopEntryUrlSchemeRegistrar>(
            platform::linux::DesktopEntryUrlSchemeRegistrar::forCurrentUser(QStringLiteral("ombrix")));
    if (platform.dnsGuard)
        m_dnsGuard = std::move(platform.dnsGuard);
    else {
        m_filterPlatform = std::make_unique<platform::linux::NftFilterPlatform>();
        m_dnsGuard = std::make_unique<platform::guard::FilterDnsGuard>(*m_filterPlatform);
    }
    m_hostApiImpl = std::make_unique<WindowsHostApiImpl>(*m_dnsGuard, *m_adminRights);
    m_hostApiHandlers = std::make_unique<HostApiHandlers>(m_messenger, *m_hostApiImpl);
    m_hostApi = std::make_unique<hostapi::WindowsHostApi>(m_messenger);
    m_interfaces = std::make_unique<platform::linux::QtNetworkInterfaces>();
    m_dnsBlock = std::make_unique<hostapi::DefaultDnsBlock>(*m_hostApi, *m_interfaces);
    m_dns = std::make_unique<ChannelDnsBlocking>(*m_dnsBlock);
    m_secureStore = platform.secureStore ? std::move(platform.secureStore)
                                         : std::make_unique<platform::linux::KeychainSecureStore>(QStringLiteral("ombrix"));
    m_browser = platform.browser ? std::move(platform.browser) : std::make_unique<platform::linux::DesktopUrlLauncher>();
    m_deploymentFile = platform.deploymentFile.isEmpty()
                           ? account::deploymentFilePath(QCoreApplication::applicationDirPath())
                           : platform.deploymentFile;
    m_signInNotices = std::make_unique<SignInSnackBars>(*m_snackBars);
    m_library = std::make_shared<core::NativeCoreLibraryLoader>(m_coreLibraryPath);
    m_ports = std::make_unique<core::SystemPortFinder>();
}

namespace {

// Resumes once the node list has published its loaded rows and the page's paint of them, asked
// for at that publication, has been done. The state replayed at once counts only when it holds as
// many rows; any later publication counts, so rows that changed meanwhile never keep this waiting.
// published is kept at that publication, before the paint.
QCoro::Task<> loadedRowsPublished(const nodes::NodeListController& list, engine::SharedPromise<void>& published) {
    engine::SharedPromise<void> shown;
    LowPriorityCall afterPaint([&shown] {
        if (!shown.isReady()) shown.setValue();
    });
    const qsizetype count = list.state().rows.size();
    const engine::Subscription watch = list.states().subscribe(
        [&afterPaint, &published, count, replayed = true](const nodes::NodeListState& state) mutable {
            if (std::exchange(replayed, false) && state.rows.size() != count) return;
            published.setValue();
            afterPaint.post();
        });
    co_await shown.wait();
}

} // namespace

ClientServices::~ClientServices() {
    // The last write is tried while all that tells of its failure lives; the store's own last
    // try, after the window's parts are gone, reaches only the log.
    if (m_settings) m_settings->flush();
    m_ending = true;
}

// Runs before the settings store, so the back end comes from the deployment file. Without a
// usable one only the account is off.
QCoro::Task<> ClientServices::initBackendClient() {
    try {
        m_authClient = std::make_unique<account::AuthClient>(account::readDeployment(m_deploymentFile), *m_clock);
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("initBackendClient error, sign-in is unavailable"), e);
    }
    m_auth = std::make_unique<account::AuthUserStore>(
        account::AuthUserStore::Services{m_authClient.get(), *m_secureStore, *m_browser, *m_clock, *m_signInNotices});
    co_await m_auth->restore();
    m_authController = std::make_unique<account::AuthController>(*m_auth);
}

engine::Clock& ClientServices::clock() { return *m_clock; }

QCoro::Task<> ClientServices::initSettingsStore() {
    // A change that cannot be written holds only until the program ends: the user is told, in
    // the window, and the log keeps it.
    const auto reporter = [this](const QString& what, const QString& why) {
        engine::logError(what + QStringLiteral(": ") + why);
        if (m_messages && !m_ending) m_messages->showFailure(QStringLiteral("设置未能保存"), QStringLiteral("The setting was not saved"), why);
    };
    try {
        m_settings = std::make_unique<settings::SettingsStore>(m_supportDirectory, reporter);
    } catch (const engine::AppError& e) {
        // The file stays as it was found, for the user to mend: the start ends naming it.
        if (e.codeName() != QLatin1String(settings::SettingsStore::kMalformedCode)) throw;
        const QString file = QDir(m_supportDirectory).filePath(QString::fromLatin1(settings::SettingsStore::kFileName));
        throw shell::ExplainedStartError(
            e.text(), {settings::malformedSettingsText(settings::AppLocalizations(settings::Language::zh), file),
                       settings::malformedSettingsText(settings::AppLocalizations(settings::Language::en), file)});
    }
    m_language = std::make_unique<settings::LanguageController>(*m_settings, m_systemLanguages);
    m_messages = std::make_unique<core::SnackBarMessageHost>(*m_snackBars, *m_language);
    m_signInNotices->setLanguage(m_language.get());
    m_apiNotices = std::make_unique<core::ApiClientSnackBarNotices>(*m_snackBars, *m_language);
    co_return;
}

// The collection service comes from the deployment file; without it the upload stays off and
// says so once per attempt.
logs::LogUploadTarget ClientServices::logUploadTarget() const {
    logs::LogUploadTarget target{{}, {}, {}, QStringLiteral(OMBRIX_APP_VERSION), QStringLiteral(OMBRIX_APP_BUILD_NUMBER)};
    try {
        if (const auto deployment = account::readLogUploadDeployment(m_deploymentFile)) {
            target.url = account::logUploadUrl(*deployment);
            target.signingKey = deployment->signingKey;
            target.caCertificate = deployment->caCertificate;
        }
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("The deployment's log upload section cannot be used"), e);
    }
    return target;
}

QCoro::Task<> ClientServices::configureLogging() {
    m_deviceInfo = std::make_unique<platform::linux::LinuxDeviceInformation>();
    m_downloads = std::make_unique<platform::linux::XdgDownloadsFolder>();
    m_logUploadApi = std::make_unique<logs::XApiLogUploadApi>([this] { return m_xApi.get(); });
    m_logUploadSender = std::make_unique<logs::LogUploadSender>(logUploadTarget(), *m_logUploadApi, *m_clock);
    m_logging = std::make_unique<logging::LoggingService>(logging::LoggingService::Dependencies{
        m_supportDirectory,
        [this](const QString& key) { return m_settings->storedBool(key); },
        [this](const QString& appLogs, const QString& tunnelLogs) -> std::unique_ptr<logging::PeriodicLogUpload> {
            return std::make_unique<logs::LogUploadService>(logs::LogUploadService::Dependencies{
                appLogs, tunnelLogs, *m_logUploadSender, *m_deviceInfo,
                [this] { return m_logging->flushFileLogger(); }, [this] { return m_logging->createFileLogger(); },
                *m_clock});
        },
        *m_clock,
    });
    m_debugLogs = std::make_unique<logs::DebugLogService>(logs::DebugLogService::Dependencies{
        m_logging->folders(), *m_settings,
        [this]() -> QCoro::Task<> {
            if (m_coreController) co_await m_coreController->restartCore();
        },
        *m_logUploadSender, *m_deviceInfo, *m_downloads,
        [this](const QString& text, std::chrono::milliseconds shownFor) {
            if (m_snackBars->hasHost()) m_snackBars->showSnackBar(text, shownFor);
        },
        [this] { return m_language->language(); }});
    co_await m_logging->configureLogging();
}

void ClientServices::disableFileLogging() {
    if (m_logging) engine::detach(m_logging->disableLogging(), QStringLiteral("disableLogging"));
}

// Earlier versions left this folder open to other users: an existing one is narrowed here.
QCoro::Task<> ClientServices::initAppDirectory() {
    engine::makePrivateFolder(m_supportDirectory);
    co_return;
}

// The secure store is made with the services: the back-end client step, earlier, needs it.
void ClientServices::createSecureStoreOptions() {}

QCoro::Task<> ClientServices::initDatabase() {
    db::DatabaseEnvironment environment = db::standardEnvironment(m_supportDirectory);
    environment.uiLanguage = [this]() -> std::optional<db::UiLanguage> {
        if (!m_snackBars->hasHost()) return std::nullopt;
        return uiLanguageOf(m_language->language());
    };
    environment.showSnackBar = [this](const QString& text) { m_snackBars->showSnackBar(text); };
    environment.showFailure = [this](const QString& zhLead, const QString& enLead, const QString& reason) {
        m_messages->showFailure(zhLead, enLead, reason);
    };
    const auto logError = environment.logError;
    const auto reportError = environment.reportError;
    db::initDatabase(m_database, m_supportDirectory, std::move(environment));
    db::AppDatabase& database = m_database.get();
    m_customRouteModes = std::make_unique<DatabaseCustomRouteModes>(database);
    // The first request runs the open sequence with the default data. Every later step needs
    // the file, so one that cannot be opened ends the start with its reason.
    QString failure;
    bool damaged = false;
    try {
        co_await database.run([](db::Connection&) {});
        co_return;
    } catch (const engine::AppError& error) {
        failure = error.text();
        damaged = db::isDamagedFile(error);
    } catch (const std::exception& error) {
        failure = engine::errorText(error);
    }
    logError(QStringLiteral("Error initializing database"), failure);
    reportError(QStringLiteral("init database"), failure);
    // The file stays as it was found; the user learns what is wrong with it and where it is.
    if (damaged)
        throw shell::ExplainedStartError(failure, {db::damagedDatabaseText(db::UiLanguage::Chinese, database.filePath()),
                                                   db::damagedDatabaseText(db::UiLanguage::English, database.filePath())});
    throw engine::AppError(failure);
}

settings::Language ClientServices::interfaceLanguage() const {
    return m_language ? m_language->language() : settings::resolveLanguage(std::nullopt, m_systemLanguages);
}

QCoro::Task<> ClientServices::restoreLeftoverSystemProxy() {
    if (!m_gsettingsProxy) co_return;
    try {
        co_await m_gsettingsProxy->restoreLeftover();
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("restore the desktop proxy"), e);
    }
}

QCoro::Task<> ClientServices::initWindow() {
    if (m_initWindow) co_await m_initWindow();
}

// Asked as the application asks it: over the host API.
QCoro::Task<bool> ClientServices::isRunningAsAdmin() { co_return co_await m_hostApi->isRunningAsAdmin(); }

void ClientServices::setRunningAsAdministrator(bool elevated) {
    m_elevated = elevated;
    // Without the network-admin right a first connect in TUN mode could only fail.
    m_settings->settleFirstInboundMode(elevated);
}

QCoro::Task<> ClientServices::prepareCoreFiles() {
    m_xApi = std::make_unique<core::XApiClient>(core::geoFilePathsIn(m_supportDirectory), m_apiNotices.get());
    m_geoCalls = std::make_unique<core::XApiGeoCoreCalls>(*m_xApi);
    m_fallbackNodes = std::make_unique<RepositoryFallbackNodes>(database());
    m_coreFileSettings = std::make_unique<StoreCoreFileSettings>(*m_settings);
    m_downloader = std::make_unique<core::FileDownloader>(*m_fallbackNodes, *m_geoCalls);
    m_geoData = std::make_unique<core::GeoDataService>(*m_downloader, *m_geoCalls, *m_coreFileSettings, *m_clock,
                                                       m_supportDirectory, m_geoSources, std::random_device{}());
    m_xApi->setGeoDataDownloader(m_geoData.get());
    m_geoData->setBackgroundFailureReporter([this](const engine::AppError& error) { m_xApi->tellGeoDataFailure(error); });
    // The geo data is fetched once the stored nodes are loaded (loadNodesThenGeoData).
    co_return;
}

// Before the core controller, which listens to it; it follows the tunnel once that exists.
void ClientServices::createSubscriptionAutoUpdater() {
    m_nodeRepository = std::make_unique<db::OutboundRepository>(database());
    m_subscriptionResults = std::make_unique<nodes::RootSubscriptionResults>(*m_snackBars, *m_language);
    m_autoUpdater = std::make_unique<nodes::SubscriptionAutoUpdater>(nodes::SubscriptionAutoUpdaterServices{
        *m_xApi, database(), *m_nodeRepository, *m_settings, *m_clock, *m_subscriptionResults});
    m_subscriptionController =
        std::make_unique<nodes::SubscriptionController>(*m_nodeRepository, *m_autoUpdater, *m_messages);
}

void ClientServices::createCoreController() {
    m_tunnel = std::make_unique<core::CoreTunnel>(std::make_unique<core::CoreTunnelWindows>(m_library));
    m_configSettings = std::make_unique<core::StoreConfigSettings>(*m_settings);

    const core::GeoFilePaths geo = core::geoFilePathsIn(m_supportDirectory);
    core::CoreConfigBuilder::Dependencies deps{
        database(),
        *m_configSettings,
        [this](int count) -> QCoro::Task<std::vector<int>> {
            const std::vector<quint16> ports = m_ports->findFreePorts(count);
            co_return std::vector<int>(ports.begin(), ports.end());
        },
        []() -> QCoro::Task<> { co_return; },  // no TUN driver library to fetch on Linux
        QString(),
        [this]() -> QCoro::Task<bool> { co_return co_await m_xApi->defaultNicHasGlobalV6(); },
        {geo.geosite, geo.geoip, geo.geositeSimplified, geo.geoipSimplified},
        [this]() -> QCoro::Task<> { co_await core::writeStaticGeo(m_assetRoot, m_supportDirectory); },
        [this]() -> QCoro::Task<> { co_await m_geoData->downloadGeo(); },
        [this]() -> QCoro::Task<logging::CoreLoggerSettings> { co_return co_await m_logging->buildCoreLoggerConfig(); },
        [this] { return m_language->language(); },
        [this](const QString& text, std::chrono::seconds duration) {
            m_snackBars->showNotice(QString::fromLatin1(core::kGeoDownloadNoticeKey), text,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(duration));
        },
        [this] { m_snackBars->hideNotice(QString::fromLatin1(core::kGeoDownloadNoticeKey)); },
    };
    m_configBuilder = std::make_unique<core::CoreConfigBuilder>(std::move(deps));
    m_runConfig = std::make_unique<core::CoreConfigRunBuilder>(*m_configBuilder);
    m_servers = std::make_unique<servers::ServerServices>(*m_secureStore, database(), *m_xApi);
    m_usabilityPool = std::make_unique<nodes::UsabilityPool>(*m_xApi);
    m_handlerUsability =
        std::make_unique<nodes::HandlerUsability>(*m_nodeRepository, *m_usabilityPool, *m_settings, *m_clock);
    m_coreController = std::make_unique<core::CoreController>(core::CoreControllerServices{
        *m_tunnel, *m_library, *m_runConfig, *m_settings, database(), *m_systemProxyClient, *m_dns, *m_messages,
        *m_autoUpdater, *m_handlerUsability,
        QDir(m_supportDirectory).filePath(QLatin1String(logging::LogFolders::kTunnelLogs))});
    m_autoUpdater->followTunnel(m_coreController->statusStream(), [this] { return m_coreController->status(); });
    m_shutdownState = std::make_unique<CoreShutdownState>(*m_coreController);
    m_connection = std::make_unique<core::ConnectionController>(*m_settings, *m_coreController, database(),
                                                                *m_messages, m_elevated);
    m_connection->add(core::ConnectionControllerStarted{});
    m_holder = std::make_unique<shell::ConnectionControllerHolder>(*m_connection);
    m_nodeList = std::make_unique<nodes::NodeListController>(nodes::NodeListServices{
        *m_nodeRepository, *m_coreController, *m_autoUpdater, *m_settings, *m_messages, *m_xApi, *m_usabilityPool,
        *m_handlerUsability, *m_clock});
    engine::detach(loadNodesThenGeoData(), QStringLiteral("LoadNodes"));
    m_connectionLog = std::make_unique<logs::ConnectionLog>(*m_settings, *m_coreController, database(), *m_clock, messages());
    m_nodeSelection = std::make_unique<shell::NodeListSelection>(*m_nodeList);
    m_exitCleanup = std::make_unique<ExitCleanup>(
        ExitCleanup::Steps{
            [this] { return m_coreController->systemProxySet(); },
            [this] { m_coreController->clearSystemProxySet(); },
            [this] { return m_systemProxyClient->remove(); },
            [this] {
                const core::YxStatus status = m_coreController->status();
                return m_settings->inboundMode() == settings::InboundMode::tun && status != core::YxStatus::disconnected;
            },
            [this] { return m_dns->unblockDefaultDns(); },
            [this] { return m_coreController->stopCore(); },
        },
        kExitLimit);
}

// The stored nodes first, then the core's API server and the geo data: loading the core library,
// a download and its fallback through those same nodes must not hold back the first page that
// shows them. Calls to the API client wait until it is ready. This desktop's tunnel needs no
// driver download; only the geo data is fetched.
QCoro::Task<> ClientServices::loadNodesThenGeoData() {
    co_await m_nodeList->run(nodes::LoadNodes{});
    co_await loadedRowsPublished(*m_nodeList, m_rowsPublished);
    m_nodesLoaded.setValue();
    engine::detach(m_geoData->downloadInBackground(m_geoData->makeGeoDataAvailable()), QStringLiteral("makeGeoDataAvailable"));
    m_geoData->scheduleGeoUpdates();
}

QCoro::Task<> ClientServices::nodeRowsPublished() { co_await m_rowsPublished.wait(); }

QCoro::Task<> ClientServices::startXApiClient() {
    co_await m_nodesLoaded.wait();
    core::XApiClientStartOptions options{*m_library, *m_ports, database().filePath(), m_tunnel->statusStream()};
    co_await core::startXApiClient(*m_xApi, options);
}

void ClientServices::endCoreConnections() {
    const bool apiServerStarted = m_xApi && m_xApi->port() != 0;
    RpcEnd end(
        RpcEnd::Steps{
            [this] {
                // First, so the node tests still queued neither reach the core nor fail one by one.
                if (m_usabilityPool) m_usabilityPool->close();
                if (m_xApi) m_xApi->cancelCalls();
                if (m_coreController) m_coreController->cancelCalls();
            },
            [this] {
                return (m_xApi && m_xApi->hasOpenCalls()) || (m_coreController && m_coreController->hasOpenCalls());
            },
            [this] {
                if (m_xApi) m_xApi->closeChannel();
                if (m_coreController) m_coreController->closeChannels();
            },
            [this] { return m_tunnel && m_tunnel->status() != core::YxStatus::disconnected; },
            [this] { return m_tunnel->stop(); },
            // Runs on a thread of its own: only the loader is shared with it.
            [library = m_library, apiServerStarted] {
                if (apiServerStarted) core::CoreLibraryBindings(library->load()).stopApiServer();
            },
        },
        // What the quit's clean-up left of the exit's time (all of it after SIGTERM).
        m_exitCleanup ? m_exitCleanup->timeLeft() : std::chrono::milliseconds(kExitLimit));
    end.runBlocking();
}

void ClientServices::bindAppMessageApi() {
    hostapi::bindAppMessageApi(m_messenger, *m_shutdownState, *m_systemProxyClient, m_settings.get());
    if (m_testShutdownNeverAnswers)
        m_messenger.setMessageHandler(hostapi::notifyShutdownChannelName(),
                                      [](engine::channels::BinaryMessenger::Message) -> QCoro::Task<engine::channels::BinaryMessenger::Message> {
                                          const UntilQuit quit;
                                          co_await quit;
                                          co_return std::nullopt;
                                      });
}

shell::NodeSelectionEvents& ClientServices::nodeSelection() { return *m_nodeSelection; }

shell::ConnectionHolder& ClientServices::connectionHolder() { return *m_holder; }

core::MessageHost& ClientServices::messages() { return *m_messages; }

shell::CustomRouteModeSource& ClientServices::customRouteModes() { return *m_customRouteModes; }

} // namespace host
