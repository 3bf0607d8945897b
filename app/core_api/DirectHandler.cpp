/*
 * Builds a fixed outbound handler configuration on the first request and from then on hands out
 * that one object.
 */
#include "DirectHandler.h"

#include "AnyPacking.h"

#include "x/handler.pb.h"
#include "x/proxy/proxy.pb.h"

namespace core_api {

namespace {

x::HandlerConfig makeDirectHandlerConfig() {
    x::HandlerConfig handler;
    x::OutboundHandlerConfig* outbound = handler.mutable_outbound();
    outbound->set_tag("direct");
    *outbound->mutable_protocol() = pack(x::proxy::FreedomConfig());
    return handler;
}

} // namespace

const x::HandlerConfig& directHandlerConfig() {
    // Initialising a local static is thread-safe, so simultaneous first callers still share one
    // object.
    static const x::HandlerConfig handler = makeDirectHandlerConfig();
    return handler;
}

} // namespace core_api
