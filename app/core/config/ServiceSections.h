#pragma once

#include "SettingsTypes.h"

#include "x/config.pb.h"

#include <cstdint>
#include <optional>
#include <string>

namespace logging {
struct CoreLoggerSettings;
}

namespace core {

// Session statistics on, nothing else set.
x::PolicyConfig buildPolicySection();

// Sniffing: always on with http, tls, quic overrides in system-proxy mode; as enableSniffingTun
// says and without overrides in TUN mode.
x::DispatcherConfig buildDispatcherSection(settings::InboundMode mode, bool enableSniffingTun);

// The running core's control listener on 127.0.0.1; the client certificate only when given.
x::GrpcConfig buildGrpcSection(int port, const std::optional<std::string>& clientCertificate);

x::SubscriptionConfig buildSubscriptionSection(std::int64_t intervalMinutes, bool periodicUpdate);

x::LoggerConfig toLoggerConfig(const logging::CoreLoggerSettings& settings);

} // namespace core
