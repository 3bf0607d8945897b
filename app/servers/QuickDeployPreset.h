#pragma once

#include <QList>
#include <QString>

namespace servers {

// The inbounds a preset puts on a server.
enum class DeployInbound { vmess, shadowsocks, hysteria443, vlessXtlsVision443 };

// The same text in both languages.
QString deployInboundLabel(DeployInbound inbound);

struct QuickDeployPreset {
    int id = 0;
    QString title{};
    QString subtitle{};
    QString description{};
    QList<DeployInbound> inbounds{};
};

// The one preset the server page offers.
inline constexpr int kDualCoreFourProtocolsPreset = 1;
const QList<QuickDeployPreset>& quickDeployPresets();

} // namespace servers
