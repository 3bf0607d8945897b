/*
 * Stores the log-sharing choice, then starts or stops logging in a coroutine that reports a
 * failure. Each switchTo takes a ticket from a shared counter, and applyChoice compares it with
 * the newest one once the work has ended. The coroutine holds the services and the counter through
 * shared pointers of its own.
 */
#include "ShareLogSwitch.h"

#include "AppLocalizations.h"
#include "FailureText.h"
#include "LanguageController.h"
#include "Log.h"
#include "LogSharing.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"

#include <exception>
#include <optional>

namespace shell {

namespace {
QString failureText(bool on, const QString& error, const settings::AppLocalizations& texts) {
    const QString lead = on ? texts.text(QStringLiteral("无法开启诊断日志"), QStringLiteral("Could not turn on diagnostic logs"))
                            : texts.text(QStringLiteral("无法关闭诊断日志"), QStringLiteral("Could not turn off diagnostic logs"));
    return settings::failureMessage(texts, lead, error);
}

// Runs after the switch changed; it holds only what outlives the page.
QCoro::Task<> applyChoice(std::shared_ptr<ShareLogSwitch::Services> services, std::shared_ptr<std::uint64_t> latest,
                          std::uint64_t ticket, bool on) {
    std::optional<QString> error;
    try {
        if (on) co_await services->logSharing.initLogging();
        else co_await services->logSharing.disableLogging();
    } catch (const std::exception& e) {
        error = engine::errorText(e);
    }
    if (!error) co_return;
    const QString operation = on ? QStringLiteral("initLogging error") : QStringLiteral("disableLogging error");
    // Recorded for an overtaken toggle too; only the message is held back.
    if (services->reportError) services->reportError(operation, *error);
    else engine::reportError(operation, *error);
    // A newer toggle has its own outcome to show.
    if (ticket != *latest || !services->snackBars) co_return;
    // The texts are asked for now, not at the toggle, which may lie some time back.
    services->snackBars->showSnackBar(failureText(on, *error, services->language.localizations()));
}
} // namespace

ShareLogSwitch::ShareLogSwitch(Services services) : m_services(std::make_shared<Services>(std::move(services))) {}

QCoro::Task<> ShareLogSwitch::switchTo(bool on) {
    m_services->settings.setShareLog(on);
    // On then off takes tickets 1 and 2; if the first fails after that, 1 is not 2 and its message
    // is dropped.
    return applyChoice(m_services, m_latest, ++*m_latest, on);
}

} // namespace shell
