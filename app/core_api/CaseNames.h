#pragma once

#include "x/handler.pb.h"
#include "x/transport/protocols/splithttp/splithttp.pb.h"
#include "x/userlogger/userlogger.pb.h"

#include <string_view>

namespace core_api {

// Text forms of the oneof cases, for logs: the case enumeration's name, "." and the member's
// name, or "notSet", e.g. "TransportConfig_Protocol.websocket".
std::string_view caseName(x::TransportConfig::ProtocolCase value);
std::string_view caseName(x::TransportConfig::SecurityCase value);
std::string_view caseName(x::transport::protocols::splithttp::DownConfig::SecurityCase value);
std::string_view caseName(x::userlogger::UserLogMessage::MessageCase value);

} // namespace core_api
