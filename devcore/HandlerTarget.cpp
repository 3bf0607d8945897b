#include "HandlerTarget.h"

#include "SocketAddress.h"

#include "x/handler.pb.h"

namespace devcore {

HandlerTarget HandlerTarget::of(const x::HandlerConfig& handler) {
    if (handler.has_chain()) {
        const auto& chain = handler.chain();
        if (chain.handlers_size() == 0) return HandlerTarget{chain.tag(), "", 0};
        const auto& first = chain.handlers(0);
        return HandlerTarget{chain.tag(), first.address(), first.port()};
    }
    const auto& outbound = handler.outbound();
    return HandlerTarget{outbound.tag(), outbound.address(), outbound.port()};
}

std::string HandlerTarget::hostPort() const {
    return joinHostPort(address, port);
}

} // namespace devcore
