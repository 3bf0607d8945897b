#include "ConnectionControllerState.h"

#include "MessageBytes.h"

namespace core {

bool ConnectionControllerState::operator==(const ConnectionControllerState& other) const {
    const bool sameSelector =
        proxySelectorConfig.has_value() == other.proxySelectorConfig.has_value() &&
        (!proxySelectorConfig || core_api::messagesEqual(*proxySelectorConfig, *other.proxySelectorConfig));
    return status == other.status && routeMode == other.routeMode && usesProxySelector == other.usesProxySelector &&
           proxySelectorMode == other.proxySelectorMode && manualSelection == other.manualSelection &&
           sameSelector && inboundMode == other.inboundMode && fakeDns == other.fakeDns;
}

} // namespace core
