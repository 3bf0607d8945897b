/*
 * Runs the whole program inside the test process, on a temporary home and with fakes in place of
 * much of the desktop. The constructor lays out files and settings, builds the services on them,
 * runs the start-up and returns once the window is exposed; a step that fails reports a test
 * failure and stops there. The destructor takes things down in a fixed order: window, core
 * connections, core, services. The methods that change the live window run events for a short
 * while, so that callers see the result.
 */
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "ClientServices.h"
#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "LanguageController.h"
#include "SettingsStore.h"
#include "StartUp.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingSystemProxy.h"
#include "fakes/RecordingUrlLauncher.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace host {
namespace {

// Creates an empty file, or empties an existing one; the folder must exist already.
bool touch(const QString& path) { return QFile(path).open(QIODevice::WriteOnly); }

// A recording desktop proxy, an unprivileged process, no geo mirrors, and homes below root.
ClientPlatform platformBelow(const QDir& root) {
    auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
    // Set while the fake is still held by its own type, before ownership moves into the platform.
    rights->elevated = false;
    // The values go in by position. The URL scheme registrar is not one of the fakes, so it gets
    // folders below root to keep it away from the user's own.
    return ClientPlatform{std::make_unique<platform::fakes::RecordingSystemProxy>(),
                          QStringLiteral(DEVCORE_LIBRARY_PATH),
                          root.filePath("assets"),
                          std::move(rights),
                          core::GeoSources{{}, {}},
                          std::make_unique<platform::linux::DesktopEntryUrlSchemeRegistrar>(
                              root.filePath("data"), root.filePath("config"), QStringLiteral("ombrix")),
                          std::make_unique<platform::fakes::MemorySecureStore>(),
                          std::make_unique<platform::fakes::RecordingUrlLauncher>(),
                          root.filePath("deployment.json"),
                          nullptr};
}

// Stops what the development core runs, so the next program of this process starts afresh.
void resetDevcore() {
    // RTLD_NOLOAD gives a handle only if the library is already loaded; otherwise nothing has run
    // and there is nothing to reset. A handle obtained this way still counts as a reference, which
    // dlclose gives back.
    void* handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    if (auto reset = reinterpret_cast<void (*)()>(::dlsym(handle, "XDevcoreReset"))) reset();
    ::dlclose(handle);
}

} // namespace

ProgramWindow::ProgramWindow() {
    QDir root(m_home.path());
    const QString support = root.filePath("support");
    // The checks run from left to right and stop at the first failure, so the folders exist before
    // files are created in them.
    if (!m_home.isValid() || !root.mkpath("support") || !root.mkpath("assets/assets/geo") ||
        !touch(QDir(support).filePath("geosite.dat")) || !touch(QDir(support).filePath("geoip.dat")) ||
        !touch(root.filePath("assets/assets/geo/simplified_geosite.dat")) ||
        !touch(root.filePath("assets/assets/geo/simplified_geoip.dat"))) {
        ADD_FAILURE() << "cannot lay out the program's home";
        return;
    }
    // A sign-in service that is never reached, so the login page shows.
    QFile deployment(root.filePath("deployment.json"));
    if (!deployment.open(QIODevice::WriteOnly) ||
        deployment.write(R"({"backend": {"url": "http://127.0.0.1:9", "publicKey": "aGVhZA.Ym9keQ.c2ln"}})") < 0) {
        ADD_FAILURE() << "cannot write the deployment file";
        return;
    }
    // Closing flushes the text to disk before the services are given the file's path.
    deployment.close();
    // Stored in the support folder before ClientServices is built on it, so the program starts in
    // this mode, with the recording proxy behind it.
    settings::SettingsStore(support).setInboundMode(settings::InboundMode::systemProxy);
    m_services = std::make_unique<ClientServices>(support, platformBelow(root));
    auto desktop = std::make_unique<DesktopApp>(*m_services, m_links, true);
    // The plain pointer stays good when the unique_ptr is moved into m_desktop below, as the
    // object itself does not move.
    DesktopApp* shown = desktop.get();
    m_services->setInitWindow([shown] { return shown->initWindow(); });
    engine::testing::runTask(shell::startUp(*m_services, m_clock));
    shown->runRoot();
    // Shown once the stored nodes reach its table.
    const bool visible =
        engine::testing::processEventsUntil([shown] { return shown->window()->isVisible(); }, std::chrono::seconds(30));
    // Visible is only the widget's own state; the second wait is for the window system to expose
    // it.
    if (!visible || !QTest::qWaitForWindowExposed(shown->window())) {
        ADD_FAILURE() << "the program's window never showed";
        return;
    }
    // Kept only once the window has shown; root() and the methods that use the window need this
    // step to have been reached.
    m_desktop = std::move(desktop);
    engine::testing::drainEvents();
}

ProgramWindow::~ProgramWindow() {
    // The window goes first, while the services it was built on still live.
    m_desktop.reset();
    // Work on the database worker lands first; then, as the program ends, calls still on their
    // way are cancelled and answered while their owners live.
    engine::testing::processEventsFor(std::chrono::milliseconds(200));
    m_services->endCoreConnections();
    // After the connections have ended, so that no call is still on its way to the core being
    // reset.
    resetDevcore();
    m_services.reset();
}

shell::AppRoot& ProgramWindow::root() { return *m_desktop->root(); }

void ProgramWindow::resize(QSize size) {
    // The new size reaches the layouts through events, hence the short run of them before
    // returning.
    m_desktop->window()->resize(size);
    engine::testing::processEventsFor(std::chrono::milliseconds(100));
}

void ProgramWindow::chooseLanguage(settings::Language language) {
    m_services->language().chooseLanguage(language);
    engine::testing::processEventsFor(std::chrono::milliseconds(50));
}

} // namespace host

namespace host {

void ProgramWindow::chooseTheme(settings::ThemeMode mode) {
    // Goes through the root, so like root() it needs a window that has come up.
    root().applyThemeMode(mode);
    engine::testing::processEventsFor(std::chrono::milliseconds(50));
}

} // namespace host
