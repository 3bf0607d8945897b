#pragma once

#include "x/api/api.pb.h"

#include <QString>

#include <variant>

namespace servers {

// The stream is being opened, or has delivered no sample yet.
struct ServerMonitorConnecting {
    bool operator==(const ServerMonitorConnecting&) const = default;
};

// At least one sample arrived; the last one.
struct ServerMonitorData {
    x::api::MonitorServerResponse sample;
    bool operator==(const ServerMonitorData& other) const;
};

// The stream could not be opened, failed or ended.
struct ServerMonitorFailed {
    QString text;
    bool operator==(const ServerMonitorFailed&) const = default;
};

using ServerMonitorState = std::variant<ServerMonitorConnecting, ServerMonitorData, ServerMonitorFailed>;

struct StartServerMonitor {};
struct RetryServerMonitor {};

} // namespace servers
