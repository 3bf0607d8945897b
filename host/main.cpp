#include "ClientServices.h"
#include "ConnectionController.h"
#include "DeepLinkSource.h"
#include "LaunchEnvironment.h"
#include "DesktopApp.h"
#include "FirstPaintMark.h"
#include "InstanceGate.h"
#include "LoggingService.h"
#include "ProgramPlugins.h"
#include "SessionEnd.h"
#include "StartFailure.h"
#include "StartPlace.h"
#include "StartUp.h"
#include "Utf8Args.h"
#include "AppLocalizations.h"
#include "linux/LocalSocketSingleInstance.h"
#include "linux/LoginManagerShutdown.h"
#include "linux/TerminationSignal.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "GrpcRuntime.h"
#include "Log.h"
#include "plugins/DesktopPluginRegistrar.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Test knobs: set only by the program's own tests.
bool testKnob(const char* name) { return qEnvironmentVariableIntValue(name) == 1; }

// What the single instance decided, for the program's own tests.
const char* instanceStartName(shell::InstanceStart start) {
    switch (start) {
    case shell::InstanceStart::runAsFirst: return "first";
    case shell::InstanceStart::handedOver: return "handed over";
    case shell::InstanceStart::handOverFailed: return "hand-over failed";
    case shell::InstanceStart::linkTooLong: return "link too long";
    case shell::InstanceStart::nothingToQuit: return "nothing to quit";
    }
    return "unknown";
}

// Qt ends the process with abort() when it cannot reach the window system while the
// application is made: that start ends with exit code 1 and Qt's reason instead.
void windowSystemMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) std::_Exit(1);
}

// The login manager's shutdown waits (on its delay lock) until the application answered.
QCoro::Task<> noticeThenRelease(host::SessionEnd& end, platform::linux::LoginManagerShutdown& loginManager) {
    co_await end.notifyOnce();
    loginManager.release();
}

void showStartFailure(const shell::StartFailureBox& failure) {
    // The program's own tests read the box instead of closing it.
    if (testKnob("OMBRIX_TEST_KNOB_PRINT_START_FAILURE")) {
        std::printf("start failure box: %s\n%s\n", qPrintable(failure.heading), qPrintable(failure.message));
        std::fflush(stdout);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ombrix"), failure.heading);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(failure.message);
    box.exec();
}

// A start that ends before there are settings: its reason on standard error and in a box, in
// the system's language.
int endStart(const QString& reason, std::optional<shell::StartAdvice> advice) {
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    engine::logError(QStringLiteral("start refused: ") + reason);
    const settings::AppLocalizations texts(settings::resolveLanguage(std::nullopt, QLocale::system().uiLanguages()));
    showStartFailure(shell::startFailureBox(texts, shell::StartFailure{shell::StartStep::other, reason, std::move(advice)}));
    return 1;
}

// The application's entry; a failed start ends the loop with its exit code.
QCoro::Task<> runApplication(host::ClientServices& services, host::DesktopApp& desktop, engine::Clock& clock) {
    co_await services.restoreLeftoverSystemProxy();
    const bool connectAtStart = testKnob("OMBRIX_TEST_KNOB_CONNECT_AT_START");
    const int code = co_await shell::appMain(
        services, clock,
        [&desktop, &services, connectAtStart] {
            desktop.runRoot();
            if (connectAtStart) services.connectionController().add(core::ConnectRequested{});
        },
        showStartFailure);
    // A start that fails may end before the loop runs, where exit() would do nothing and the
    // process would stay, windowless, holding the single-instance socket: the exit waits for the loop.
    if (code != 0)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QApplication::exit(code); }, Qt::QueuedConnection);
}

} // namespace

// The desktop program: one instance per user, the services of the run, the window with the
// root view and the tray, then the loop.
int main(int argc, char** argv) {
    // Before any thread or child: what the launcher set for this process is not passed on.
    host::launch::restoreCallersTunables();
    // First of all: until it exists, every line goes to spdlog's default console logger.
    logging::createAppLogger();
    const QtMessageHandler previousHandler = qInstallMessageHandler(windowSystemMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    // Only the start-up benchmark asks for it.
    std::unique_ptr<host::FirstPaintMark> paintMark;
    if (host::FirstPaintMark::requested()) paintMark = std::make_unique<host::FirstPaintMark>();
    QApplication::setApplicationName(QStringLiteral("ombrix"));
    QApplication::setQuitOnLastWindowClosed(false);

    shell::DeepLinkSource links;
    std::unique_ptr<host::DesktopApp> desktop;
    const QString socketPath = platform::linux::LocalSocketSingleInstance::defaultSocketPath(QStringLiteral("ombrix"));
    if (const auto unusable = host::unusableStartPlace(qgetenv("HOME"), socketPath))
        return endStart(unusable->reason, unusable->advice);
    platform::linux::LocalSocketSingleInstance instance(socketPath);
    shell::InstanceGate gate(
        instance, links,
        [&desktop] {
            if (desktop) desktop->bringToFront();
        },
        [&desktop] {
            if (desktop)
                desktop->quit();
            else
                QApplication::quit();
        });
    try {
        const shell::InstanceStart start = gate.start(host::Utf8Args::fromArgv(argc, argv));
        const std::optional<qint64> peer = instance.runningPeer();
        engine::logDebug(QStringLiteral("hwnd: ") + (peer ? QString::number(*peer) : QStringLiteral("null")));
        if (testKnob("OMBRIX_TEST_KNOB_PRINT_INSTANCE_START")) {
            std::printf("instance start: %s\n", instanceStartName(start));
            std::fflush(stdout);
        }
        switch (start) {
        case shell::InstanceStart::handedOver: return 0;
        case shell::InstanceStart::nothingToQuit: return 0;
        // Said in a box as well: whoever clicked the link in a browser has no terminal.
        case shell::InstanceStart::handOverFailed:
            return endStart(QStringLiteral("Another Ombrix is running but did not answer."),
                            shell::runningInstanceSilentAdvice());
        case shell::InstanceStart::linkTooLong:
            return endStart(QStringLiteral("Another Ombrix is running but the link is too long to hand over."),
                            shell::linkTooLongAdvice());
        case shell::InstanceStart::runAsFirst: break;
        }
    } catch (const std::exception& error) {
        return endStart(engine::errorText(error), std::nullopt);
    }

    // Outlives every channel and server of the run, and ends gRPC after them.
    core_api::GrpcRuntime grpc;
    host::ClientPlatform platform;
    platform.testShutdownNeverAnswers = testKnob("OMBRIX_TEST_KNOB_SHUTDOWN_NEVER_ANSWERS");
    host::ClientServices services(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), std::move(platform));
    // The plugin objects go before the services whose messenger they serve on.
    engine::plugins::EnginePlugins enginePlugins(services.messenger());
    host::programPlugins(enginePlugins).registerAll(std::cerr);
    desktop = std::make_unique<host::DesktopApp>(services, links, QSystemTrayIcon::isSystemTrayAvailable());
    services.setInitWindow([&desktop] { return desktop->initWindow(); });

    // The end of the session, however it comes: the application takes the system proxy back
    // before the process ends.
    host::SessionEnd sessionEnd(services.messenger());
    platform::linux::TerminationSignal termination;
    QObject::connect(&termination, &platform::linux::TerminationSignal::received, &app,
                     [&sessionEnd] { engine::detach(sessionEnd.terminate(), QStringLiteral("SIGTERM")); });
    // The session manager's request comes while the logout can still be cancelled; the session
    // has ended only once the loop ends after it.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&sessionEnd](QSessionManager&) { sessionEnd.endRequested(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&sessionEnd] { sessionEnd.applicationEnds(); });
    platform::linux::LoginManagerShutdown loginManager;
    QObject::connect(&loginManager, &platform::linux::LoginManagerShutdown::shutdownPrepared, &app,
                     [&sessionEnd, &loginManager] {
                         engine::detach(noticeThenRelease(sessionEnd, loginManager), QStringLiteral("PrepareForShutdown"));
                     });

    engine::SystemClock clock;
    engine::detach(runApplication(services, *desktop, clock), QStringLiteral("main"));
    const int code = QApplication::exec();
    desktop.reset();
    services.endCoreConnections();
    return code;
}
