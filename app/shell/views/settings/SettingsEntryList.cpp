/*
 * Builds the scrolling list of settings entries, with one tile for each item of kSettingItems and
 * the AboutItems widget below them. A click is only reported through itemTapped; the mark on a
 * tile changes when the owner calls setSelected.
 */
#include "SettingsEntryList.h"

#include "AboutItems.h"
#include "MakeChild.h"
#include "SettingTile.h"

#include <QVBoxLayout>

namespace shell {

SettingsEntryList::SettingsEntryList(platform::UrlLauncher& urls, const settings::AppLocalizations& texts,
                                     QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("settingsEntries"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = ui::makeChild<QWidget>(this);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    for (const SettingItem item : kSettingItems) {
        auto* tile = ui::makeChild<SettingTile>(body, settingItemIcon(item));
        tile->setObjectName(QStringLiteral("settingTile_") + routeNameOf(item));
        // The item is captured by value because the loop variable is gone by the time of a click.
        connect(tile, &SettingTile::clicked, this, [this, item] { emit itemTapped(item); });
        column->addWidget(tile);
        m_tiles.emplace(item, tile);
    }
    m_about = ui::makeChild<AboutItems>(body, urls, texts);
    column->addWidget(m_about);
    column->addStretch(1);
    body->setLayout(column.release());
    // The body gets its layout before this call, as QScrollArea needs in order to show it.
    setWidget(body);
    retranslate(texts);
}

void SettingsEntryList::setSelected(std::optional<SettingItem> item) {
    // An empty optional equals no item, so passing none clears the mark from every tile.
    for (const auto& [each, tile] : m_tiles) tile->setSelected(item == each);
}

void SettingsEntryList::retranslate(const settings::AppLocalizations& texts) {
    for (const auto& [item, tile] : m_tiles) {
        tile->setTitle(settingItemTitle(item, texts));
        tile->setSubtitle(settingItemSubtitle(item, texts));
    }
    m_about->retranslate(texts);
}

} // namespace shell
