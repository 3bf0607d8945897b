#include "StartUp.h"

#include "StartUpServices.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "Log.h"

#include <exception>

namespace shell {
namespace {

// Awaits a step and names it in its error.
QCoro::Task<> fatalStep(const char* name, QCoro::Task<> step) {
    QString failure;
    try {
        co_await std::move(step);
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    throw engine::AppError(QString::fromLatin1(name) + QStringLiteral(" failed: ") + failure);
}

QCoro::Task<bool> adminCheck(StartUpServices& services) {
    try {
        co_return co_await services.isRunningAsAdmin();
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("checkRunningAsAdmin error, taken as not elevated"), e);
    }
    co_return false;
}

} // namespace

QString appStartTimeLine(qint64 elapsedMilliseconds) {
    return QStringLiteral("App start time: ") + QString::number(elapsedMilliseconds / 1000) + QLatin1Char('s');
}

QString backgroundMessageLine(const QString* messageId) {
    return QStringLiteral("Handling a background message: ") + (messageId ? *messageId : QStringLiteral("null"));
}

QCoro::Task<> startUp(StartUpServices& services, const engine::Clock& clock) {
    const QDateTime startTime = clock.now();

    try {
        co_await services.initBackendClient();
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("initBackendClient error, account features are off"), e);
    }

    co_await fatalStep("initSettingsStore", services.initSettingsStore());

    bool loggingFailed = false;
    try {
        co_await services.configureLogging();
    } catch (const std::exception& e) {
        loggingFailed = true;
        engine::logError(QStringLiteral("configureLogging error, file logging is off"), e);
    }
    if (loggingFailed) services.disableFileLogging();

    co_await fatalStep("appSupportDirectory", services.initAppDirectory());
    services.createSecureStoreOptions();

    // The three run interleaved; each is awaited even when another failed, so none is left
    // running unobserved.
    auto database = fatalStep("initDatabase", services.initDatabase());
    auto window = fatalStep("initWindow", services.initWindow());
    auto admin = adminCheck(services);
    std::exception_ptr failure;
    try {
        co_await std::move(database);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(window);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    const bool elevated = co_await std::move(admin);
    if (failure) std::rethrow_exception(failure);
    services.setRunningAsAdministrator(elevated);

    engine::detach(services.prepareCoreFiles(), QStringLiteral("prepareCoreFiles"));
    services.createSubscriptionAutoUpdater();
    services.createCoreController();
    engine::detach(services.startXApiClient(), QStringLiteral("startXApiClient"));
    services.bindAppMessageApi();

    engine::logDebug(appStartTimeLine(startTime.msecsTo(clock.now())));
}

QCoro::Task<int> appMain(StartUpServices& services, const engine::Clock& clock, std::function<void()> runRoot,
                         std::function<void(const QString& reason)> showStartFailure) {
    bool failed = false;
    QString failure;
    try {
        co_await startUp(services, clock);
    } catch (const std::exception& e) {
        failed = true;
        failure = engine::errorText(e);
    }
    if (failed) {
        engine::logError(QStringLiteral("startUp error: ") + failure);
        engine::reportError(QStringLiteral("startUp error"), failure);
        if (showStartFailure) showStartFailure(failure);
        co_return 1;
    }
    if (runRoot) runRoot();
    co_return 0;
}

} // namespace shell
