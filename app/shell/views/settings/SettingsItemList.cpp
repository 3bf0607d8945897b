/*
 * Shows the settings entries as a page and turns a tap on one into navigation. The list only
 * reports the tapped entry; its location comes from settingLocationOf.
 */
#include "SettingsItemList.h"

#include "AppRoot.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "SettingsEntryList.h"

#include <QVBoxLayout>

namespace shell {

SettingsItemList::SettingsItemList(platform::UrlLauncher& urls, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : ui::Page(parent) {
    setObjectName(QStringLiteral("settingsItemList"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_entries = ui::makeChild<SettingsEntryList>(this, urls, texts);
    connect(m_entries, &SettingsEntryList::itemTapped, this, [this](SettingItem item) {
        // Looked up at the tap, because narrowPage builds this page without a parent and no root
        // can be found then. Without a root the tap does nothing.
        if (AppRoot* root = findAppRoot(this)) root->navigator().go(settingLocationOf(item));
    });
    column->addWidget(m_entries);
    setLayout(column.release());
}

void SettingsItemList::retranslate(const settings::AppLocalizations& texts) { m_entries->retranslate(texts); }

} // namespace shell
