/*
 * Joins the parts of a channel name with dots: "ns", "Api" and "get" give kChannelPrefix followed
 * by ns.Api.get, with no trailing dot for an empty suffix.
 */
#include "channels/ChannelNames.h"

namespace engine::channels {

QString apiChannelName(const QString& nameSpace, const QString& api, const QString& method,
                       const QString& suffix) {
    QString name = QString::fromLatin1(kChannelPrefix) + nameSpace + QLatin1Char('.') + api +
                   QLatin1Char('.') + method;
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return name;
}

} // namespace engine::channels
