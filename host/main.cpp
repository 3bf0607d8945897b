#include "AppRoot.h"
#include "ClientServices.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "DesktopWindow.h"
#include "ExitCleanup.h"
#include "SettingsStore.h"
#include "TrayIcon.h"
#include "WindowGeometry.h"
#include "linux/QtScreens.h"

#include "Detach.h"

#include <QApplication>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace {

// The tray's quit: the clean-up, then the tray icon and the window go, then the loop ends.
QCoro::Task<> exitApp(host::ExitCleanup& cleanup, std::unique_ptr<shell::TrayIcon>& tray,
                      shell::DesktopWindow& window) {
    co_await cleanup.beforeQuit();
    tray.reset();
    window.allowClose();
    window.close();
    QApplication::quit();
}

} // namespace

// The desktop program: the services of the run, the window with the root view, the tray, then the loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ombrix"));
    QApplication::setQuitOnLastWindowClosed(false);

    host::ClientServices services(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const bool hasTray = QSystemTrayIcon::isSystemTrayAvailable();
    shell::DesktopWindow window(services.settings(), hasTray);
    shell::HomeServices home{services.connectionHolder(), services.nodeSelection(), services.customRouteModes(),
                             services.runningAsAdministrator(), [&window] { window.hideToTray(); }};
    window.setRoot(std::make_unique<shell::AppRoot>(services.settings(), services.language(), home));
    window.setBeforeHide(
        [&services] { engine::detach(services.exitCleanup().beforeHide(), QStringLiteral("_beforeExitCleanup")); });

    std::unique_ptr<shell::TrayIcon> tray;
    bool quitting = false;
    if (hasTray) {
        tray = std::make_unique<shell::TrayIcon>(
            services.coreController().statusStream(), services.language(),
            [&](shell::TrayAction action) {
                switch (action) {
                case shell::TrayAction::connect: services.connectionController().add(core::ConnectRequested{}); break;
                case shell::TrayAction::disconnect:
                    services.connectionController().add(core::DisconnectRequested{});
                    break;
                case shell::TrayAction::quit:
                    // Queued: the tray must not go while its own menu signal is being delivered.
                    if (!std::exchange(quitting, true))
                        QMetaObject::invokeMethod(&app, [&] {
                            engine::detach(exitApp(services.exitCleanup(), tray, window), QStringLiteral("exitApp"));
                        }, Qt::QueuedConnection);
                    break;
                case shell::TrayAction::none: break;
                }
            },
            [&window] { window.showFromTray(); });
        tray->show();
    } else {
        QApplication::setQuitOnLastWindowClosed(true);
    }

    platform::linux::QtScreens screens;
    window.setGeometry(shell::initialWindowGeometry(services.settings(), screens));
    window.show();
    return app.exec();
}
