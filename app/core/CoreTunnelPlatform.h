#pragma once

#include "YxStatus.h"

#include <QCoroTask>

#include <functional>

namespace engine {
template <typename T>
class ReplayStream;
}

namespace x {
class YxConfig;
}

namespace core {

// A way of running the proxy tunnel. Exactly one is registered at start-up.
class CoreTunnelPlatform {
public:
    using ExitHandler = std::function<void(const QString& text)>;

    virtual ~CoreTunnelPlatform() = default;
    // Completes when the core runs; exitHandler gets the text if the core later ends by itself.
    virtual QCoro::Task<> start(x::YxConfig config, ExitHandler exitHandler) = 0;
    // Completes when the core has stopped.
    virtual QCoro::Task<> stop() = 0;
    virtual YxStatus status() const = 0;
    // Hands a new listener the current status first, then every change.
    virtual const engine::ReplayStream<CoreStatusEvent>& statusStream() const = 0;
};

} // namespace core
