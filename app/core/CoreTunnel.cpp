#include "CoreTunnel.h"

#include "x/config.pb.h"

namespace core {

CoreTunnel::CoreTunnel(std::unique_ptr<CoreTunnelPlatform> platform) : m_platform(std::move(platform)) {}

CoreTunnel::~CoreTunnel() = default;

QCoro::Task<> CoreTunnel::start(x::YxConfig config, CoreTunnelPlatform::ExitHandler exitHandler) {
    return m_platform->start(std::move(config), std::move(exitHandler));
}

QCoro::Task<> CoreTunnel::stop() {
    return m_platform->stop();
}

YxStatus CoreTunnel::status() const {
    return m_platform->status();
}

const engine::ReplayStream<CoreStatusEvent>& CoreTunnel::statusStream() const {
    return m_platform->statusStream();
}

} // namespace core
