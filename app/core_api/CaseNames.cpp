/*
 * Turns oneof case values into fixed text for logs. The type of the enumeration picks the
 * overload, and the returned views point to string literals, so they stay valid for the whole run.
 */
#include "CaseNames.h"

namespace core_api {

std::string_view caseName(x::TransportConfig::ProtocolCase value) {
    using T = x::TransportConfig;
    // There is no default label, so a compiler with switch warnings on can point out a case added
    // to the oneof. Until it is listed, such a case reads as "notSet".
    switch (value) {
    case T::kTcp: return "TransportConfig_Protocol.tcp";
    case T::kKcp: return "TransportConfig_Protocol.kcp";
    case T::kWebsocket: return "TransportConfig_Protocol.websocket";
    case T::kHttp: return "TransportConfig_Protocol.http";
    case T::kQuic: return "TransportConfig_Protocol.quic";
    case T::kGrpc: return "TransportConfig_Protocol.grpc";
    case T::kHttpupgrade: return "TransportConfig_Protocol.httpupgrade";
    case T::kSplithttp: return "TransportConfig_Protocol.splithttp";
    case T::PROTOCOL_NOT_SET: break;
    }
    return "TransportConfig_Protocol.notSet";
}

std::string_view caseName(x::TransportConfig::SecurityCase value) {
    using T = x::TransportConfig;
    switch (value) {
    case T::kTls: return "TransportConfig_Security.tls";
    case T::kReality: return "TransportConfig_Security.reality";
    case T::SECURITY_NOT_SET: break;
    }
    return "TransportConfig_Security.notSet";
}

// Shares the member names tls and reality with the overload above; the prefix tells the two apart
// in a log.
std::string_view caseName(x::transport::protocols::splithttp::DownConfig::SecurityCase value) {
    using T = x::transport::protocols::splithttp::DownConfig;
    switch (value) {
    case T::kTls: return "DownConfig_Security.tls";
    case T::kReality: return "DownConfig_Security.reality";
    case T::SECURITY_NOT_SET: break;
    }
    return "DownConfig_Security.notSet";
}

std::string_view caseName(x::userlogger::UserLogMessage::MessageCase value) {
    using T = x::userlogger::UserLogMessage;
    switch (value) {
    case T::kRouteMessage: return "UserLogMessage_Message.routeMessage";
    case T::kErrorMessage: return "UserLogMessage_Message.errorMessage";
    case T::kSessionError: return "UserLogMessage_Message.sessionError";
    case T::kRejectMessage: return "UserLogMessage_Message.rejectMessage";
    // Leaves the switch for the shared return below, which also serves values not listed.
    case T::MESSAGE_NOT_SET: break;
    }
    return "UserLogMessage_Message.notSet";
}

} // namespace core_api
