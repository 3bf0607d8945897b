#include "QuickDeployPreset.h"

#include "AppLocalizations.h"

namespace servers {

QString deployInboundLabel(DeployInbound inbound, const settings::AppLocalizations& texts) {
    switch (inbound) {
    case DeployInbound::vmess:
        return texts.text(QStringLiteral("Vmess 五个随机端口"), QStringLiteral("Vmess on five random ports"));
    case DeployInbound::shadowsocks:
        return texts.text(QStringLiteral("Shadowsocks 五个随机端口"), QStringLiteral("Shadowsocks on five random ports"));
    case DeployInbound::hysteria443:
        return texts.text(QStringLiteral("Hysteria 443端口"), QStringLiteral("Hysteria on port 443"));
    case DeployInbound::vlessXtlsVision443:
        return texts.text(QStringLiteral("Vless-XTLS-Vision 443端口"), QStringLiteral("Vless-XTLS-Vision on port 443"));
    }
    return {};
}

const PresetTexts& QuickDeployPreset::texts(const settings::AppLocalizations& language) const {
    return language.isChinese() ? chinese : english;
}

const QList<QuickDeployPreset>& quickDeployPresets() {
    static const QList<QuickDeployPreset> presets{QuickDeployPreset{
        kDualCoreFourProtocolsPreset,
        PresetTexts{QStringLiteral("双核四协议"), QStringLiteral("部署Xray、Hysteria和四个常用协议"),
                    QStringLiteral("安装Xray-core以及Hysteria，并且部署以下四个入站。如果服务器已安装Xray或Hysteria，"
                                   "原有配置将被替换。如果服务器未开启BBR，开启BBR。")},
        PresetTexts{QStringLiteral("Dual Core, Four Protocols"),
                    QStringLiteral("Deploys Xray, Hysteria and four common protocols"),
                    QStringLiteral("Installs Xray-core and Hysteria and deploys the four inbounds below. If Xray or "
                                   "Hysteria is already installed on the server, its configuration is replaced. "
                                   "If BBR is not on, it is turned on.")},
        {DeployInbound::vmess, DeployInbound::shadowsocks, DeployInbound::hysteria443,
         DeployInbound::vlessXtlsVision443}}};
    return presets;
}

} // namespace servers
