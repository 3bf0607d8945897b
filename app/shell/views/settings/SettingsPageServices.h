#pragma once

#include "AccountPageServices.h"

#include <QString>

#include <functional>

namespace platform {
class Clipboard;
class UrlLauncher;
} // namespace platform

namespace settings {
class LanguageController;
class SettingsStore;
class SnackBarQueue;
} // namespace settings

namespace shell {

class DebugLogActions;
class LogSharing;
class SettingsCore;

// What the settings pages work with; the program makes it once and the pages keep references.
struct SettingsPageServices {
    settings::SettingsStore& settings;
    settings::LanguageController& language;
    SettingsCore& core;
    LogSharing& logSharing;
    platform::UrlLauncher& urls;
    platform::Clipboard& clipboard;
    // None: the debug-log page shows its controls disabled.
    DebugLogActions* debugLogs = nullptr;
    // None: no messages are shown.
    settings::SnackBarQueue* snackBars = nullptr;
    // Records a failure in the error file; empty: engine::reportError.
    std::function<void(const QString& message, const QString& detail)> reportError;
    // Where the licence texts are read ("<root>/assets/oss/<name>"); the built-in ones by default.
    QString licenceRoot = QStringLiteral(":/");
    // Sign-in and the account; empty: the account page says sign-in is unavailable.
    AccountPageServices account = {};
};

} // namespace shell
