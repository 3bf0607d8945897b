#include "HandlerTarget.h"

#include "SocketAddress.h"

#include "x/handler.pb.h"

namespace devcore {
namespace {

// Nodes typed into the form keep their port as a range and leave the single port at 0.
std::uint32_t portOf(const x::OutboundHandlerConfig& outbound) {
    if (outbound.port() != 0 || outbound.ports_size() == 0) return outbound.port();
    return outbound.ports(0).from();
}

} // namespace

HandlerTarget HandlerTarget::of(const x::HandlerConfig& handler) {
    if (handler.has_chain()) {
        const auto& chain = handler.chain();
        if (chain.handlers_size() == 0) return HandlerTarget{chain.tag(), "", 0};
        const auto& first = chain.handlers(0);
        return HandlerTarget{chain.tag(), first.address(), portOf(first)};
    }
    const auto& outbound = handler.outbound();
    return HandlerTarget{outbound.tag(), outbound.address(), portOf(outbound)};
}

std::string HandlerTarget::hostPort() const {
    return joinHostPort(address, port);
}

} // namespace devcore
