#include "ShotClient.h"

#include "ClientServices.h"
#include "ConnectionHolder.h"
#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "SettingsStore.h"
#include "StartUp.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingSystemProxy.h"
#include "fakes/RecordingUrlLauncher.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "DevcoreControls.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace host {

namespace {

using namespace std::chrono_literals;

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString supportOf(const QDir& home) { return home.filePath(QStringLiteral("support")); }

// The run's secret service: the secrets outlive the client.
class SharedSecrets final : public platform::SecureStore {
public:
    explicit SharedSecrets(platform::fakes::MemorySecureStore& store) : m_store(store) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
    QCoro::Task<> write(QString key, QString value) override { return m_store.write(std::move(key), std::move(value)); }
    QCoro::Task<> remove(QString key) override { return m_store.remove(std::move(key)); }

private:
    platform::fakes::MemorySecureStore& m_store;
};

ClientPlatform platformBelow(const QDir& home, platform::fakes::MemorySecureStore& secrets) {
    auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
    rights->elevated = false;
    return ClientPlatform{std::make_unique<platform::fakes::RecordingSystemProxy>(),
                          QStringLiteral(DEVCORE_LIBRARY_PATH),
                          home.filePath(QStringLiteral("assets")),
                          std::move(rights),
                          core::GeoSources{{}, {}},
                          std::make_unique<platform::linux::DesktopEntryUrlSchemeRegistrar>(
                              home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
                              QStringLiteral("ombrix")),
                          std::make_unique<SharedSecrets>(secrets),
                          std::make_unique<platform::fakes::RecordingUrlLauncher>(),
                          home.filePath(QStringLiteral("deployment.json")),
                          nullptr};
}

} // namespace

bool ShotClient::prepareHome(const QDir& home) {
    if (!home.mkpath(QStringLiteral("support")) || !home.mkpath(QStringLiteral("assets/assets/geo"))) return false;
    // Present geo files: no download notice covers the pictures.
    const QDir support(supportOf(home));
    if (!touch(support.filePath(QStringLiteral("geosite.dat"))) || !touch(support.filePath(QStringLiteral("geoip.dat"))) ||
        !touch(home.filePath(QStringLiteral("assets/assets/geo/simplified_geosite.dat"))) ||
        !touch(home.filePath(QStringLiteral("assets/assets/geo/simplified_geoip.dat"))))
        return false;
    // Nothing listens there; the login page only needs a back end to offer.
    QFile deployment(home.filePath(QStringLiteral("deployment.json")));
    if (!deployment.open(QIODevice::WriteOnly)) return false;
    const QJsonObject backend{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9")},
                              {QStringLiteral("publicKey"),
                               QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.shot-signature")}};
    deployment.write(QJsonDocument(QJsonObject{{QStringLiteral("backend"), backend}}).toJson());
    return true;
}

ShotClient::ShotClient(const QDir& home, platform::fakes::MemorySecureStore& secrets, settings::Language language,
                       settings::ThemeMode theme)
    : m_home(home), m_secrets(secrets) {
    settings::SettingsStore store(supportOf(home));
    store.setLanguage(language);
    store.setThemeMode(theme);
    store.setWindowWidth(800);
    store.setWindowHeight(600);
    // The log page shows connections only while the user has it on.
    store.setEnableLog(true);
}

ShotClient::~ShotClient() {
    m_desktop.reset();
    // The core's last replies land before the services go.
    engine::testing::processEventsFor(200ms);
    core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
    m_services.reset();
}

bool ShotClient::start() {
    m_services = std::make_unique<ClientServices>(supportOf(m_home), platformBelow(m_home, m_secrets));
    m_desktop = std::make_unique<DesktopApp>(*m_services, m_links, false);
    m_services->setInitWindow([this] { return m_desktop->initWindow(); });
    engine::testing::runTask(shell::startUp(*m_services, m_clock));
    m_desktop->runRoot();
    m_desktop->window()->resize(800, 600);
    return engine::testing::processEventsUntil(
        [this] { return m_services->connectionHolder().state().status == core::XStatus::disconnected; }, 10s);
}

} // namespace host
