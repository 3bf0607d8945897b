#include "DatabaseEnvironment.h"

#include "AppError.h"
#include "Log.h"
#include "PrivateFiles.h"

#include <QDir>

#include <thread>

namespace db {

DatabaseEnvironment standardEnvironment(const QString& supportDirectory) {
    DatabaseEnvironment env;
    env.logDebug = [](const QString& message) { engine::logDebug(message); };
    env.logError = [](const QString& message, const QString& error) {
        engine::logError(message + QStringLiteral(": ") + error);
    };
    env.reportError = [](const QString& tag, const QString& error) { engine::reportError(tag, error); };
    // Every path comes from the folder passed in, never from the platform's own folders, so a
    // stack built on a test's folder leaves the user's files alone.
    env.cacheDirectory = [supportDirectory] {
        const QString cache = QDir(supportDirectory).filePath(QStringLiteral("cache"));
        try {
            engine::makePrivateFolder(cache);
        } catch (const engine::AppError&) {
            throw engine::AppError(QStringLiteral("Unable to get application cache directory"));
        }
        return cache;
    };
    env.geositeSimplifiedPath = [supportDirectory] {
        return QDir(supportDirectory).filePath(QStringLiteral("geosite_simplified.dat"));
    };
    env.geoIpSimplifiedPath = [supportDirectory] {
        return QDir(supportDirectory).filePath(QStringLiteral("geoip_simplified.dat"));
    };
    env.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    return env;
}

DatabaseEnvironment silentEnvironment(const QString& directory) {
    DatabaseEnvironment env;
    env.logDebug = [](const QString&) {};
    env.logError = [](const QString&, const QString&) {};
    env.reportError = [](const QString&, const QString&) {};
    env.uiLanguage = [] { return std::optional<UiLanguage>(); };
    env.showSnackBar = [](const QString&) {};
    env.showFailure = [](const QString&, const QString&, const QString&) {};
    env.cacheDirectory = [directory] { return directory; };
    env.geositeSimplifiedPath = [directory] { return QDir(directory).filePath(QStringLiteral("geosite_simplified.dat")); };
    env.geoIpSimplifiedPath = [directory] { return QDir(directory).filePath(QStringLiteral("geoip_simplified.dat")); };
    env.sleep = [](std::chrono::milliseconds) {};
    return env;
}

} // namespace db
