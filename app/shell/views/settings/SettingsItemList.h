#pragma once

#include "Page.h"

namespace platform {
class UrlLauncher;
}

namespace shell {

class SettingsEntryList;

// The narrow settings: the list of entries alone; an entry opens its page over the window.
class SettingsItemList final : public ui::Page {
    Q_OBJECT
public:
    SettingsItemList(platform::UrlLauncher& urls, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts) override;
    SettingsEntryList& entries() const { return *m_entries; }

private:
    SettingsEntryList* m_entries;
};

} // namespace shell
