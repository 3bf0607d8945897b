#pragma once

#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <cstdint>
#include <string>

namespace core {

class ConfigRowReader;

// A node tag read as a decimal row id: an optional sign and digits within 64 bits. Anything else
// throws the parse error.
std::int64_t parseNodeId(const std::string& tag);

// The outbounds that the router names: the built-in direct outbound first, then the stored node
// of every rule whose outbound tag is a node id, once per rule; a deleted node is skipped, and so
// is a node whose config is neither an outbound nor a chain (its id is logged).
x::OutboundConfig buildOutboundSection(ConfigRowReader& reader, const x::RouterConfig& router);

} // namespace core
