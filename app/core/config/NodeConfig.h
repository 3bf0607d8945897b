#pragma once

#include "x/handler.pb.h"

#include <cstdint>

namespace core {

// Names a stored node for the core: the outbound's tag, or the chain's tag for a chain, becomes
// the row id as decimal text; the hops inside a chain keep their own tags.
void tagWithRowId(x::HandlerConfig& config, std::int64_t rowId);

} // namespace core
