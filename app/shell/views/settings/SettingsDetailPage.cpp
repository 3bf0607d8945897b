/*
 * Shows the settings side by side: the entry list, a thin divider and the chosen entry's page. The
 * right side is either a navigator pane in m_pane or a plain page in m_page, and the constructor
 * sets exactly one of them. A tap in the list reaches select, which does not swap the page itself
 * but sends the root navigator to the entry's location.
 */
#include "SettingsDetailPage.h"

#include "AppRoot.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "ProxyShareSetting.h"
#include "SettingsEntryList.h"
#include "SettingsEntryPages.h"
#include "SettingsPaneStack.h"

#include <QFrame>
#include <QHBoxLayout>

namespace shell {

SettingsDetailPage::SettingsDetailPage(SettingItem item, const SettingsPageServices& services,
                                       const settings::AppLocalizations& texts, bool withProxyShare, QWidget* parent)
    : ui::Page(parent), m_selected(item) {
    setObjectName(QStringLiteral("settingsDetail"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_entries = ui::makeChild<SettingsEntryList>(this, services.urls, texts);
    m_entries->setSelected(item);
    connect(m_entries, &SettingsEntryList::itemTapped, this, &SettingsDetailPage::select);
    row->addWidget(m_entries, 1);
    auto* divider = ui::makeChild<QFrame>(this);
    divider->setProperty("divider", true);
    divider->setFixedWidth(1);
    row->addWidget(divider);

    std::unique_ptr<ui::Page> page = makeSettingsEntryPage(item, false, services, texts);
    if (item == SettingItem::general || item == SettingItem::advanced) {
        // The page is handed over to the pane here, so the local pointer must not be used
        // afterwards.
        m_pane = ui::makeChild<SettingsPaneStack>(this, std::move(page));
        connect(m_pane, &SettingsPaneStack::rootPopped, this, [this] {
            // The root is looked up when the signal arrives, not during construction; if none is
            // found, nothing happens.
            if (AppRoot* root = findAppRoot(this)) root->navigator().go(QStringLiteral("/setting"));
        });
        // The flag has no effect for other entries. The page goes on top of the advanced one, so
        // closing it uncovers that page.
        if (withProxyShare && item == SettingItem::advanced)
            m_pane->push(std::make_unique<ProxyShareSetting>(true, services, texts));
        row->addWidget(m_pane, 1);
    } else {
        m_page = page.release();  // owned by this page from here on
        m_page->setParent(this);
        row->addWidget(m_page, 1);
    }
    setLayout(row.release());
}

ui::Page* SettingsDetailPage::shownPage() const { return m_pane ? m_pane->currentPage() : m_page; }

// The tile is marked at once; the route then shows the entry's page. The entry already shown
// goes back to its first page, as its back arrows would.
void SettingsDetailPage::select(SettingItem item) {
    // An entry without a pane has no inner pages to close, so tapping it again falls through: with
    // privacyPolicy shown, the navigator is sent to "/setting/privacy" once more.
    if (item == m_selected && m_pane) {
        m_pane->popToRoot();
        return;
    }
    m_selected = item;
    m_entries->setSelected(item);
    if (AppRoot* root = findAppRoot(this)) root->navigator().go(settingLocationOf(item));
}

void SettingsDetailPage::retranslate(const settings::AppLocalizations& texts) {
    m_entries->retranslate(texts);
    // One of the two pointers is set for good in the constructor, so the else branch needs no null
    // check.
    if (m_pane) m_pane->retranslate(texts);
    else m_page->retranslate(texts);
}

} // namespace shell
