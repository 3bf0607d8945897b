#pragma once

#include "SystemProxy.h"

namespace engine::channels {
class BinaryMessenger;
}

namespace hostapi {

// The application's client of the system-proxy plugin's channels.
class SystemProxyHostApi final : public platform::SystemProxy {
public:
    explicit SystemProxyHostApi(engine::channels::BinaryMessenger& messenger, QString suffix = {});

    QCoro::Task<> set(platform::SystemProxySettings settings) override;  // setSystemProxy
    QCoro::Task<> remove() override;                                    // removeSystemProxy

private:
    engine::channels::BinaryMessenger& m_messenger;
    QString m_suffix;
};

} // namespace hostapi
