#pragma once

#include "CoreTunnelPlatform.h"

#include <memory>

namespace core {

// The tunnel as the application sees it: forwards to the registered implementation.
class CoreTunnel {
public:
    explicit CoreTunnel(std::unique_ptr<CoreTunnelPlatform> platform);
    ~CoreTunnel();
    CoreTunnel(const CoreTunnel&) = delete;
    CoreTunnel& operator=(const CoreTunnel&) = delete;

    QCoro::Task<> start(x::YxConfig config, CoreTunnelPlatform::ExitHandler exitHandler);
    QCoro::Task<> stop();
    YxStatus status() const;
    const engine::ReplayStream<CoreStatusEvent>& statusStream() const;

private:
    std::unique_ptr<CoreTunnelPlatform> m_platform;
};

} // namespace core
