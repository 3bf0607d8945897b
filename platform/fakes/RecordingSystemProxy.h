#pragma once

#include "SystemProxy.h"

#include <QStringList>

#include <optional>

namespace platform::fakes {

// Records every call; failNext makes the next call throw a ChannelError with failCode.
class RecordingSystemProxy final : public SystemProxy {
public:
    QCoro::Task<> set(SystemProxySettings settings) override;
    QCoro::Task<> remove() override;

    QStringList calls;
    std::optional<SystemProxySettings> current;
    bool failNext = false;
    QString failCode = QStringLiteral("proxy-refused");
};

} // namespace platform::fakes
