#pragma once

#include "x/handler.pb.h"

#include <string_view>

namespace devcore::sharelinks {

// One decoder per scheme family. Each takes the whole line, scheme included, and throws
// LinkError with the reason when the line is not a node it can express.
x::OutboundHandlerConfig decodeVmess(std::string_view line);
x::OutboundHandlerConfig decodeVless(std::string_view line);
x::OutboundHandlerConfig decodeTrojan(std::string_view line);
x::OutboundHandlerConfig decodeShadowsocks(std::string_view line);
x::OutboundHandlerConfig decodeSocks(std::string_view line);
x::OutboundHandlerConfig decodeHysteria2(std::string_view line);

} // namespace devcore::sharelinks
