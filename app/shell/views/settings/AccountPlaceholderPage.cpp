#include "AccountPlaceholderPage.h"

#include "Card.h"
#include "SettingItem.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

AccountPlaceholderPage::AccountPlaceholderPage(bool showAppBar, const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent) {
    setObjectName(QStringLiteral("accountPage"));
    if (!showAppBar) {
        m_heading = ui::makePlainLabel(this, QStringLiteral("branchTitle"));
        content()->addWidget(m_heading);
    }
    content()->addStretch(1);
    retranslate(texts);
}

QString AccountPlaceholderPage::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::account, texts);
}

void AccountPlaceholderPage::retranslateContent(const settings::AppLocalizations& texts) {
    if (m_heading) m_heading->setText(titleOf(texts));
}

} // namespace shell
