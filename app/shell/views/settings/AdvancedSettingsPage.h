#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"

namespace shell {

class SettingTile;
class TunIpSetting;
class TunSniffingSetting;

// The proxy-share entry and the TUN options.
class AdvancedSettingsPage final : public SettingsPage {
    Q_OBJECT
public:
    AdvancedSettingsPage(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                         QWidget* parent = nullptr);
    SettingTile& proxyShareTile() const { return *m_proxyShare; }

    // The location of the proxy-share page as a route of its own.
    static QString proxyShareLocation();

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    void openProxyShare();

    SettingsPageServices m_services;
    SettingTile* m_proxyShare;
    TunSniffingSetting* m_sniffing;
    TunIpSetting* m_tunIp;
};

} // namespace shell
