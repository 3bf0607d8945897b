#include "AppRoot.h"
#include "ClientServices.h"
#include "CoreController.h"
#include "DesktopWindow.h"
#include "SettingsStore.h"
#include "WindowGeometry.h"
#include "linux/QtScreens.h"

#include "Detach.h"

#include <QApplication>
#include <QStandardPaths>
#include <QSystemTrayIcon>

// The desktop program: the services of the run, the window with the root view, then the loop.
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
    if (!hasTray) QApplication::setQuitOnLastWindowClosed(true);

    platform::linux::QtScreens screens;
    window.setGeometry(shell::initialWindowGeometry(services.settings(), screens));
    window.show();
    return app.exec();
}
