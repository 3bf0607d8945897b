#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace db {

enum class UiLanguage { Chinese, English };

// What the database needs from the rest of the application, passed in rather than reached
// through globals. The worker thread calls the log, report, path and sleep functions; the UI
// thread calls uiLanguage, showSnackBar and showFailure.
struct DatabaseEnvironment {
    std::function<void(const QString& message)> logDebug;
    std::function<void(const QString& message, const QString& error)> logError;
    std::function<void(const QString& tag, const QString& error)> reportError;
    // The language of the root view, or none while no view exists (then nothing is shown).
    std::function<std::optional<UiLanguage>()> uiLanguage;
    std::function<void(const QString& text)> showSnackBar;
    // A failure, for the shell to put in words: what failed in both languages and the raw reason.
    std::function<void(const QString& zhLead, const QString& enLead, const QString& reason)> showFailure;
    // These throw engine::AppError with the provider's failure text.
    std::function<QString()> cacheDirectory;
    std::function<QString()> geositeSimplifiedPath;
    std::function<QString()> geoIpSimplifiedPath;
    // Pauses the worker between open attempts.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// Logs through the engine's loggers, keeps the cache folder ("cache", made when asked for) and
// the simplified geo files in supportDirectory and sleeps for real; no user messages until the
// shell supplies uiLanguage, showSnackBar and showFailure.
DatabaseEnvironment standardEnvironment(const QString& supportDirectory);

// Logs, reports and shows nothing, never sleeps, and keeps its cache and simplified geo files in
// directory: for benchmarks and tests that only need the data.
DatabaseEnvironment silentEnvironment(const QString& directory);

} // namespace db
