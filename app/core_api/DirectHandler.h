#pragma once

namespace x {
class HandlerConfig;
}

namespace core_api {

// The built-in direct outbound: tag "direct", protocol an empty packed x.proxy.FreedomConfig.
// Made once on first use, safe to read from any thread, never changed: copy it to change it.
const x::HandlerConfig& directHandlerConfig();

} // namespace core_api
