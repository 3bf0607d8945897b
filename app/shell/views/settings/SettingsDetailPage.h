#pragma once

#include "SettingItem.h"
#include "SettingsPageServices.h"

#include "Page.h"

namespace shell {

class SettingsEntryList;
class SettingsPaneStack;

// The wide settings: the list of entries and, in the right pane of the same width, the page of
// the selected one. General and advanced get a navigator of their own in the pane, so what they
// open stays there; closing that navigator's first page goes back to "/setting".
class SettingsDetailPage final : public ui::Page {
    Q_OBJECT
public:
    // withProxyShare: advanced opens with the proxy-share page on top in its pane.
    SettingsDetailPage(SettingItem item, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                       bool withProxyShare = false, QWidget* parent = nullptr);

    SettingItem selectedItem() const { return m_selected; }
    SettingsEntryList& entries() const { return *m_entries; }
    // The page on the right: the pane's top page when the entry has a pane.
    ui::Page* shownPage() const;
    // Null for the entries shown without a navigator of their own.
    SettingsPaneStack* pane() const { return m_pane; }
    void retranslate(const settings::AppLocalizations& texts) override;

private:
    void select(SettingItem item);

    SettingItem m_selected;
    SettingsEntryList* m_entries;
    SettingsPaneStack* m_pane = nullptr;
    ui::Page* m_page = nullptr;
};

} // namespace shell
