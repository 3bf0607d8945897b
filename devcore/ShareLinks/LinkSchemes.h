#pragma once

#include "x/handler.pb.h"
#include "x/proxy/proxy.pb.h"

#include <string>
#include <string_view>

namespace devcore::sharelinks {

// One decoder per scheme family. Each takes the whole line, scheme included, and throws
// LinkError with the reason when the line is not a node it can express.
// Both VMess forms: Base64 of a JSON object, or the URL form when a user id stands before '@'
// (which no Base64 holds).
x::OutboundHandlerConfig decodeVmess(std::string_view line);
// vmess://<id>@host:port?<query>#name, the query as a VLESS link's with "encryption" naming the
// VMess security.
x::OutboundHandlerConfig decodeVmessUrl(std::string_view line);
x::OutboundHandlerConfig decodeVless(std::string_view line);
x::OutboundHandlerConfig decodeTrojan(std::string_view line);
x::OutboundHandlerConfig decodeShadowsocks(std::string_view line);
x::OutboundHandlerConfig decodeSocks(std::string_view line);
x::OutboundHandlerConfig decodeHysteria2(std::string_view line);

// auto (or nothing), aes-128-gcm, chacha20-poly1305, none or zero, in any case.
x::proxy::SecurityType vmessSecurityOf(const std::string& name);

} // namespace devcore::sharelinks
