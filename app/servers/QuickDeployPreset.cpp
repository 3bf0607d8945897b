#include "QuickDeployPreset.h"

namespace servers {

QString deployInboundLabel(DeployInbound inbound) {
    switch (inbound) {
    case DeployInbound::vmess: return QStringLiteral("Vmess 五个随机端口");
    case DeployInbound::shadowsocks: return QStringLiteral("Shadowsocks 五个随机端口");
    case DeployInbound::hysteria443: return QStringLiteral("Hysteria 443端口");
    case DeployInbound::vlessXtlsVision443: return QStringLiteral("Vless-XTLS-Vision 443端口");
    }
    return {};
}

const QList<QuickDeployPreset>& quickDeployPresets() {
    static const QList<QuickDeployPreset> presets{QuickDeployPreset{
        kDualCoreFourProtocolsPreset,
        QStringLiteral("双核四协议"),
        QStringLiteral("部署Xray、Hysteria和四个常用协议"),
        QStringLiteral("安装Xray-core以及Hysteria，并且部署以下四个入站。如果服务器已安装Xray或Hysteria，原有配置将被替换。"
                       "如果服务器未开启BBR，开启BBR。"),
        {DeployInbound::vmess, DeployInbound::shadowsocks, DeployInbound::hysteria443,
         DeployInbound::vlessXtlsVision443}}};
    return presets;
}

} // namespace servers
