#pragma once

#include "SettingItem.h"

#include <QScrollArea>

#include <map>
#include <optional>

namespace platform {
class UrlLauncher;
}

namespace shell {

class AboutItems;
class SettingTile;

// The scrolling list of both settings layouts: a tile per entry, then the about items.
class SettingsEntryList final : public QScrollArea {
    Q_OBJECT
public:
    SettingsEntryList(platform::UrlLauncher& urls, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setSelected(std::optional<SettingItem> item);
    SettingTile* tile(SettingItem item) const { return m_tiles.at(item); }
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void itemTapped(SettingItem item);

private:
    std::map<SettingItem, SettingTile*> m_tiles;
    AboutItems* m_about;
};

} // namespace shell
