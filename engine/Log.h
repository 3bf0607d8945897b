#pragma once

#include <QString>

#include <exception>

namespace engine {

// The loggers live in spdlog's registry: "app" is the general logger, "file" the error-file
// logger while file logging is on. These helpers write to them without knowing their set-up.
void logDebug(const QString& message);
void logInfo(const QString& message);
void logError(const QString& message);
void logError(const QString& message, const std::exception& error);

// Records an error in the error file while file logging is on; the general log is not written.
void reportError(const QString& message, const QString& detail = {});

inline constexpr const char* kAppLoggerName = "app";
inline constexpr const char* kFileLoggerName = "file";

} // namespace engine
