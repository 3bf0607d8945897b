#pragma once

#include <QString>

#include <optional>

namespace logging {

// What the core is told about logging at each start.
struct CoreLoggerSettings {
    enum class Level { Disabled, Debug };
    Level logLevel = Level::Disabled;
    std::optional<QString> filePath;           // the debug log of this start
    bool consoleWriter = true;
    bool showCaller = true;
    bool userLog = false;
    bool logAppId = false;
    std::optional<QString> uploadLogFilePath;  // "tunnel_logs/upload.txt" while sharing
    bool operator==(const CoreLoggerSettings&) const = default;
};

} // namespace logging
