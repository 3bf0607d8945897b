#pragma once

#include <QList>
#include <QUrl>

namespace core {

// Where the full geo files come from, tried in order: a CDN mirror of the rules project's
// release branch, then the project's latest-release download.
struct GeoSources {
    QList<QUrl> geosite{
        QUrl(QStringLiteral("https://cdn.jsdelivr.net/gh/Loyalsoldier/v2ray-rules-dat@release/geosite.dat")),
        QUrl(QStringLiteral("https://github.com/Loyalsoldier/v2ray-rules-dat/releases/latest/download/geosite.dat")),
    };
    QList<QUrl> geoIp{
        QUrl(QStringLiteral("https://cdn.jsdelivr.net/gh/Loyalsoldier/v2ray-rules-dat@release/geoip.dat")),
        QUrl(QStringLiteral("https://github.com/Loyalsoldier/v2ray-rules-dat/releases/latest/download/geoip.dat")),
    };
};

} // namespace core
