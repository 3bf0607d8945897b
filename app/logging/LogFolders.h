#pragma once

#include <QString>

namespace logging {

// The three log folders directly under the application support directory, each made private
// (with missing parents) when asked for. Creation failures throw AppError.
class LogFolders {
public:
    explicit LogFolders(QString supportDirectory);

    QString appLogsDirectory() const;
    QString tunnelLogsDirectory() const;
    QString debugLogsDirectory() const;

    static constexpr const char* kAppLogs = "app_logs";
    static constexpr const char* kTunnelLogs = "tunnel_logs";
    static constexpr const char* kDebugLogs = "debug_logs";

private:
    QString ensure(const char* name) const;
    QString m_support;
};

} // namespace logging
