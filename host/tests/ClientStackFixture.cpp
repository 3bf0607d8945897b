#include "ClientStackFixture.h"

#include "AppRoot.h"
#include "ConnectButton.h"
#include "ConnectionHolder.h"
#include "DesktopWindow.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "StartUp.h"
#include "TrayIcon.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingSystemProxy.h"
#include "fakes/RecordingUrlLauncher.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "FileMode.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

namespace host {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

void resetDevcore() {
    void* handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    if (auto reset = reinterpret_cast<void (*)()>(::dlsym(handle, "XDevcoreReset"))) reset();
    ::dlclose(handle);
}

void* configureDevcore(const QByteArray& json) {
    void* handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW);
    if (!handle) {
        ADD_FAILURE() << "cannot load the development core";
        return nullptr;
    }
    using ConfigureFn = char* (*)(const char*);
    using FreeFn = void (*)(char*);
    auto configure = reinterpret_cast<ConfigureFn>(::dlsym(handle, "XDevcoreConfigure"));
    auto release = reinterpret_cast<FreeFn>(::dlsym(handle, "FreeString"));
    if (!configure || !release) {
        ADD_FAILURE() << "the development core has no test controls";
        return handle;
    }
    char* error = configure(json.constData());
    const QByteArray text(error ? error : "");
    if (error) release(error);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    return handle;
}

ClientPlatform platformBelow(const QDir& root, platform::fakes::RecordingSystemProxy** desktopProxy,
                             platform::fakes::RecordingUrlLauncher** browser) {
    auto proxy = std::make_unique<platform::fakes::RecordingSystemProxy>();
    if (desktopProxy) *desktopProxy = proxy.get();
    auto launcher = std::make_unique<platform::fakes::RecordingUrlLauncher>();
    if (browser) *browser = launcher.get();
    auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
    rights->elevated = false;
    return ClientPlatform{std::move(proxy),
                          QStringLiteral(DEVCORE_LIBRARY_PATH),
                          root.filePath("assets"),
                          std::move(rights),
                          core::GeoSources{{}, {}},
                          std::make_unique<platform::linux::DesktopEntryUrlSchemeRegistrar>(
                              root.filePath("data"), root.filePath("config"), QStringLiteral("ombrix")),
                          std::make_unique<platform::fakes::MemorySecureStore>(),
                          std::move(launcher),
                          root.filePath("deployment.json"),
                          nullptr,
                          false,
                          QStringList{QStringLiteral("en-US")}};
}

void ClientStackTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    QDir root(home.path());
    ASSERT_TRUE(root.mkpath("support") && root.mkpath("assets/assets/geo"));
    const QString support = root.filePath("support");
    ASSERT_TRUE(engine::testing::setFileMode(support, 0755));  // as earlier versions left it
    touch(QDir(support).filePath("geosite.dat"));
    touch(QDir(support).filePath("geoip.dat"));
    touch(root.filePath("assets/assets/geo/simplified_geosite.dat"));
    touch(root.filePath("assets/assets/geo/simplified_geoip.dat"));
    {
        settings::SettingsStore stored(support);
        stored.setInboundMode(settings::InboundMode::systemProxy);
        // Current data: the weekly refresh would otherwise fetch (and fail) on a Friday.
        stored.setLastGeoUpdate(QDateTime::currentDateTime());
    }
    beforeStart(root);

    ClientPlatform platform = platformBelow(root, &desktopProxy, &browser);
    if (geoMirrors) platform.geoSources = *geoMirrors;
    services = std::make_unique<ClientServices>(support, std::move(platform));
    desktop = std::make_unique<DesktopApp>(*services, links, true);
    services->setInitWindow([this] { return desktop->initWindow(); });
    engine::testing::runTask(shell::startUp(*services, clock));
    desktop->runRoot();
    // Shown once the stored nodes reach its table.
    ASSERT_TRUE(processEventsUntil([&] { return desktop->window()->isVisible(); }, 30s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop->window()));
    engine::testing::drainEvents();
    shown = services->snackBars().shown().subscribe([this](std::optional<settings::SnackBarMessage> message) {
        if (message) shownTexts << message->text;
    });
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }));
}

void ClientStackTest::TearDown() {
    desktop.reset();
    // Work on the database worker lands first. Then, as the program ends, calls still on their
    // way (a subscription fetch, a node test) are cancelled and answered while their owners
    // live: a fixed wait alone let a late reply resume a coroutine of services already gone.
    engine::testing::processEventsFor(200ms);
    services->endCoreConnections();
    resetDevcore();
    services.reset();
}

core::XStatus ClientStackTest::status() { return services->connectionHolder().state().status; }

shell::ConnectButton* ClientStackTest::visibleConnectButton() {
    for (auto* button : desktop->root()->findChildren<shell::ConnectButton*>())
        if (button->isVisible()) return button;
    return nullptr;
}

QDialog* ClientStackTest::confirmation() {
    return desktop->root()->findChild<QDialog*>("subscriptionConfirmDialog");
}

QStringList ClientStackTest::trayLabels() {
    QStringList labels;
    for (QAction* action : desktop->tray()->menu().actions())
        if (!action->isSeparator()) labels << action->text();
    return labels;
}

void ClientStackTest::acceptLink(const QString& link) {
    links.push(link);
    ASSERT_TRUE(processEventsUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    confirmation()->findChild<QPushButton*>("addButton")->click();
    processEventsUntil([&] { return confirmation() == nullptr; });
}

} // namespace host
