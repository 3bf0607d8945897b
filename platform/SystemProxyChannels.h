#pragma once

#include "SystemProxy.h"

#include "channels/CodecValue.h"
#include "channels/StandardCodec.h"

namespace platform {

// What both ends of the system-proxy channels share: names, codec and the settings' wire form.
namespace system_proxy_channels {

inline constexpr char kNamespace[] = "system_proxy";
inline constexpr char kApi[] = "SystemProxyHostApi";
inline constexpr char kSetMethod[] = "setSystemProxy";
inline constexpr char kRemoveMethod[] = "removeSystemProxy";
inline constexpr std::uint8_t kSettingsType = 129;

QString channelName(const char* method, const QString& suffix = {});
// Every integer as int64, and the settings type.
engine::channels::StandardCodec codec();

engine::channels::Value toValue(const SystemProxySettings& settings);
// Throws AppError unless the value is the settings type with three null-or-text fields.
SystemProxySettings fromValue(const engine::channels::Value& value);

} // namespace system_proxy_channels
} // namespace platform
