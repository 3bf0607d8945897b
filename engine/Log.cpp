#include "Log.h"

#include "AppError.h"

#include <spdlog/spdlog.h>

namespace engine {
namespace {

std::shared_ptr<spdlog::logger> appLogger() {
    if (auto logger = spdlog::get(kAppLoggerName)) return logger;
    return spdlog::default_logger();
}

void write(spdlog::level::level_enum level, const QString& message) {
    const std::string line = message.toStdString();
    if (auto logger = appLogger()) logger->log(level, "{}", line);
    // The file the user can send keeps the errors: the program's own logger prints nothing in
    // a normal run, and a failure said on screen with no line there could not be followed up.
    if (level < spdlog::level::err) return;
    if (auto file = spdlog::get(kFileLoggerName)) file->log(level, "{}", line);
}

} // namespace

void logDebug(const QString& message) { write(spdlog::level::debug, message); }
void logInfo(const QString& message) { write(spdlog::level::info, message); }
void logError(const QString& message) { write(spdlog::level::err, message); }

void logError(const QString& message, const std::exception& error) {
    write(spdlog::level::err, message + QStringLiteral(": ") + errorText(error));
}

void reportError(const QString& message, const QString& detail) {
    const QString line = detail.isEmpty() ? message : message + QStringLiteral(": ") + detail;
    if (auto file = spdlog::get(kFileLoggerName)) file->error("{}", line.toStdString());
}

} // namespace engine
