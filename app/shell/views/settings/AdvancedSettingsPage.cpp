#include "AdvancedSettingsPage.h"

#include "AppRoot.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "ProxyShareSetting.h"
#include "SettingTile.h"
#include "TunIpSetting.h"
#include "TunSniffingSetting.h"

#include <QFrame>
#include <QVBoxLayout>

namespace shell {

namespace {
QFrame* makeDivider(QWidget* parent) {
    auto* divider = ui::makeChild<QFrame>(parent);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    return divider;
}
} // namespace

QString AdvancedSettingsPage::proxyShareLocation() { return QStringLiteral("/setting/advanced/system-proxy"); }

AdvancedSettingsPage::AdvancedSettingsPage(bool showAppBar, const SettingsPageServices& services,
                                           const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services) {
    setObjectName(QStringLiteral("advancedSettings"));
    m_proxyShare = ui::makeChild<SettingTile>(this, QString());
    m_proxyShare->setObjectName(QStringLiteral("proxyShareTile"));
    connect(m_proxyShare, &SettingTile::clicked, this, &AdvancedSettingsPage::openProxyShare);
    content()->addWidget(m_proxyShare);
    content()->addWidget(makeDivider(this));
    m_sniffing = ui::makeChild<TunSniffingSetting>(this, services.settings, services.core, texts);
    content()->addWidget(m_sniffing);
    content()->addWidget(makeDivider(this));
    m_tunIp = ui::makeChild<TunIpSetting>(this, services.settings, services.core, texts);
    content()->addWidget(m_tunIp);
    content()->addStretch(1);
    retranslate(texts);
}

QString AdvancedSettingsPage::titleOf(const settings::AppLocalizations& texts) const {
    return texts.text(QStringLiteral("高级"), QStringLiteral("Advanced"));
}

void AdvancedSettingsPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_proxyShare->setTitle(texts.text(QStringLiteral("代理共享"), QStringLiteral("Proxy Share")));
    m_sniffing->retranslate(texts);
    m_tunIp->retranslate(texts);
}

// A page of its own opens the proxy share as its route over the window; inside the right pane it
// opens in the pane, with a title bar of its own whose back arrow returns to this page.
void AdvancedSettingsPage::openProxyShare() {
    if (showsAppBar()) {
        if (AppRoot* root = findAppRoot(this)) root->navigator().push(proxyShareLocation());
        return;
    }
    pushOnNearestNavigator(*this,
                           std::make_unique<ProxyShareSetting>(true, m_services, m_services.language.localizations()));
}

} // namespace shell
