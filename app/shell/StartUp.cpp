#include "StartUp.h"

#include "StartFailure.h"
#include "StartUpServices.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "Log.h"

#include <exception>

namespace shell {
namespace {

// Awaits a step and names it in its error.
QCoro::Task<> fatalStep(StartStep which, QCoro::Task<> step) {
    StartFailure failure{which, QString(), std::nullopt};
    try {
        co_await std::move(step);
        co_return;
    } catch (const ExplainedStartError& e) {
        failure.reason = e.text();
        failure.advice = e.advice();
    } catch (const std::exception& e) {
        failure.reason = engine::errorText(e);
    }
    throw StartStepError(std::move(failure));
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

    co_await fatalStep(StartStep::settingsStore, services.initSettingsStore());

    bool loggingFailed = false;
    try {
        co_await services.configureLogging();
    } catch (const std::exception& e) {
        loggingFailed = true;
        engine::logError(QStringLiteral("configureLogging error, file logging is off"), e);
    }
    if (loggingFailed) services.disableFileLogging();

    co_await fatalStep(StartStep::supportFolder, services.initAppDirectory());
    services.createSecureStoreOptions();

    // The three run interleaved; each is awaited even when another failed, so none is left
    // running unobserved.
    auto database = fatalStep(StartStep::database, services.initDatabase());
    auto window = fatalStep(StartStep::window, services.initWindow());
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
                         std::function<void(const StartFailureBox& box)> showStartFailure) {
    std::optional<StartFailure> failure;
    QString logged;
    try {
        co_await startUp(services, clock);
    } catch (const StartStepError& e) {
        failure = e.failure();
        logged = e.text();
    } catch (const std::exception& e) {
        failure = StartFailure{StartStep::other, engine::errorText(e), std::nullopt};
        logged = failure->reason;
    }
    if (failure) {
        engine::logError(QStringLiteral("startUp error: ") + logged);
        engine::reportError(QStringLiteral("startUp error"), logged);
        if (showStartFailure)
            showStartFailure(startFailureBox(settings::AppLocalizations(services.interfaceLanguage()), *failure));
        co_return 1;
    }
    if (runRoot) runRoot();
    co_return 0;
}

} // namespace shell
