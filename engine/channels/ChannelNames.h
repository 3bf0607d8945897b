#pragma once

#include <QString>

namespace engine::channels {

// The prefix that both ends put before every API channel name.
inline constexpr char kChannelPrefix[] = "ombrix.channel.";

// prefix + nameSpace + "." + api + "." + method, then "." + suffix when a suffix is given.
QString apiChannelName(const QString& nameSpace, const QString& api, const QString& method,
                       const QString& suffix = {});

} // namespace engine::channels
