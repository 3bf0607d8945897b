#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace settings {
class LanguageController;
class SettingsStore;
class SnackBarQueue;
} // namespace settings

namespace shell {

class LogSharing;

// The log-sharing choice: stored first, then file logging and the log upload start or stop. A
// failure is recorded and shown, and the stored choice stays, so the next start tries again.
// Of toggles that overlap only the newest one's failure is shown.
class ShareLogSwitch {
public:
    struct Services {
        settings::SettingsStore& settings;
        settings::LanguageController& language;
        LogSharing& logSharing;
        settings::SnackBarQueue* snackBars;
        std::function<void(const QString& message, const QString& detail)> reportError;
    };

    explicit ShareLogSwitch(Services services);

    // Stores and starts the change; the task ends with it. The task does not need this object.
    QCoro::Task<> switchTo(bool on);

private:
    std::shared_ptr<Services> m_services;
    std::shared_ptr<std::uint64_t> m_latest = std::make_shared<std::uint64_t>(0);
};

} // namespace shell
