#include "ClientServices.h"
#include "DeepLinkSource.h"
#include "DesktopApp.h"
#include "InstanceGate.h"
#include "LoggingService.h"
#include "ProgramPlugins.h"
#include "ShutdownNotice.h"
#include "StartUp.h"
#include "Utf8Args.h"
#include "linux/LocalSocketSingleInstance.h"

#include "Clock.h"
#include "Detach.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <cstdio>
#include <iostream>

namespace {

void showStartFailure(const QString& reason) {
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ombrix"),
                    chinese ? QStringLiteral("Ombrix 无法启动。") : QStringLiteral("Ombrix could not start."));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(reason);
    box.exec();
}

// The application's entry; a failed start ends the loop with its exit code.
QCoro::Task<> runApplication(host::ClientServices& services, host::DesktopApp& desktop, engine::Clock& clock) {
    const int code = co_await shell::appMain(services, clock, [&desktop] { desktop.runRoot(); }, showStartFailure);
    if (code != 0) QApplication::exit(code);
}

} // namespace

// The desktop program: one instance per user, the services of the run, the window with the
// root view and the tray, then the loop.
int main(int argc, char** argv) {
    // First of all: until it exists, every line goes to spdlog's default console logger.
    logging::createAppLogger();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ombrix"));
    QApplication::setQuitOnLastWindowClosed(false);

    shell::DeepLinkSource links;
    std::unique_ptr<host::DesktopApp> desktop;
    platform::linux::LocalSocketSingleInstance instance(
        platform::linux::LocalSocketSingleInstance::defaultSocketPath(QStringLiteral("ombrix")));
    shell::InstanceGate gate(instance, links, [&desktop] {
        if (desktop) desktop->bringToFront();
    });
    try {
        switch (gate.start(host::Utf8Args::fromArgv(argc, argv))) {
        case shell::InstanceStart::handedOver: return 0;
        case shell::InstanceStart::handOverFailed:
            std::fputs("Another Ombrix is running but did not answer.\n", stderr);
            return 1;
        case shell::InstanceStart::linkTooLong:
            std::fputs("Another Ombrix is running but the link is too long to hand over.\n", stderr);
            return 1;
        case shell::InstanceStart::runAsFirst: break;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    host::ClientServices services(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    host::programPlugins().registerAll(std::cerr);
    desktop = std::make_unique<host::DesktopApp>(services, links, QSystemTrayIcon::isSystemTrayAvailable());
    services.setInitWindow([&desktop] { return desktop->initWindow(); });

    // The end of the login session: the application takes the system proxy back in time.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&services](QSessionManager&) {
        engine::detach(host::notifyShutdown(services.messenger()), QStringLiteral("notifyShutdown"));
    });

    engine::SystemClock clock;
    engine::detach(runApplication(services, *desktop, clock), QStringLiteral("main"));
    const int code = QApplication::exec();
    desktop.reset();
    return code;
}
