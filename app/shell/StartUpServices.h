#pragma once

#include "AppLocalizations.h"

#include <QCoroTask>

namespace shell {

// The steps of start-up, each done by the service that owns it. The real set creates the
// long-lived services in the application's services object; tests pass fakes.
class StartUpServices {
public:
    virtual ~StartUpServices() = default;

    // Failing leaves the account feature off; the rest starts.
    virtual QCoro::Task<> initBackendClient() = 0;
    virtual QCoro::Task<> initSettingsStore() = 0;
    // File logging and the periodic log upload when log sharing is on.
    virtual QCoro::Task<> configureLogging() = 0;
    virtual void disableFileLogging() = 0;
    virtual QCoro::Task<> initAppDirectory() = 0;
    virtual void createSecureStoreOptions() = 0;
    virtual QCoro::Task<> initDatabase() = 0;
    virtual QCoro::Task<> initWindow() = 0;
    virtual QCoro::Task<bool> isRunningAsAdmin() = 0;
    virtual void setRunningAsAdministrator(bool elevated) = 0;
    // Wintun and geo files; started, not awaited.
    virtual QCoro::Task<> prepareCoreFiles() = 0;
    virtual void createSubscriptionAutoUpdater() = 0;
    virtual void createCoreController() = 0;
    // Started, not awaited: every API call waits for it by itself.
    virtual QCoro::Task<> startXApiClient() = 0;
    virtual void bindAppMessageApi() = 0;
    // The language the user reads: the chosen one once the settings are read, else the system's.
    virtual settings::Language interfaceLanguage() const = 0;
};

} // namespace shell
