#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace platform {

struct SystemProxySettings {
    std::optional<QString> server;    // "host:port"
    std::optional<QString> reserved;  // never set by the application
    std::optional<QString> bypass;    // patterns separated by ";"
    bool operator==(const SystemProxySettings&) const = default;
};

// The desktop's proxy setting. Failures throw AppError (a ChannelError across a channel).
class SystemProxy {
public:
    virtual ~SystemProxy() = default;
    virtual QCoro::Task<> set(SystemProxySettings settings) = 0;
    virtual QCoro::Task<> remove() = 0;
};

} // namespace platform
