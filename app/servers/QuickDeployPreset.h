#pragma once

#include <QList>
#include <QString>

namespace settings {
class AppLocalizations;
}

namespace servers {

// The inbounds a preset puts on a server.
enum class DeployInbound { vmess, shadowsocks, hysteria443, vlessXtlsVision443 };

// An inbound's line in the preset's details, in the language shown.
QString deployInboundLabel(DeployInbound inbound, const settings::AppLocalizations& texts);

// A preset's texts in one language.
struct PresetTexts {
    QString title{};
    QString subtitle{};
    QString description{};
};

struct QuickDeployPreset {
    int id = 0;
    PresetTexts chinese{};
    PresetTexts english{};
    QList<DeployInbound> inbounds{};

    const PresetTexts& texts(const settings::AppLocalizations& language) const;
};

// The one preset the server page offers.
inline constexpr int kDualCoreFourProtocolsPreset = 1;
const QList<QuickDeployPreset>& quickDeployPresets();

} // namespace servers
