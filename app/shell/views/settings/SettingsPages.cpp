/*
 * Turns a matched settings location into a page for the wide or the narrow route table. Both ways
 * split the location with namesOf and look the entry up by name; a null page means that the
 * location names nothing to show.
 */
#include "PageFactory.h"

#include "AdvancedSettingsPage.h"
#include "ProxyShareSetting.h"
#include "SettingsDetailPage.h"
#include "SettingsEntryPages.h"
#include "SettingsItemList.h"

#include "Page.h"

namespace shell {

namespace {
// The names after "/setting/": the entry's, then what it opened.
QStringList namesOf(const QString& location) {
    // "/setting/general" gives one name, "general"; "/setting" lacks the last slash and gives an
    // empty list.
    const QString prefix = QStringLiteral("/setting/");
    if (!location.startsWith(prefix)) return {};
    return location.mid(prefix.size()).split(QLatin1Char('/'));
}

std::unique_ptr<ui::Page> widePage(const QStringList& names, const SettingsPageServices& services,
                                   const settings::AppLocalizations& texts) {
    // The empty list is tested first, as front() must not be called on it.
    const auto item = names.isEmpty() ? std::nullopt : settingItemByName(names.front());
    if (!item) return nullptr;
    // The names are joined again to compare the whole location. Another second name leaves this
    // false, and the entry is shown without the proxy share page.
    const bool withProxyShare = names.size() == 2 && QStringLiteral("/setting/") + names.join(QLatin1Char('/')) ==
                                                          AdvancedSettingsPage::proxyShareLocation();
    return std::make_unique<SettingsDetailPage>(*item, services, texts, withProxyShare);
}

std::unique_ptr<ui::Page> narrowPage(const QString& location, const SettingsPageServices& services,
                                     const settings::AppLocalizations& texts) {
    if (location == QLatin1String("/setting")) return std::make_unique<SettingsItemList>(services.urls, texts);
    // Has to come before the count below, which turns away a location with more than one name.
    if (location == AdvancedSettingsPage::proxyShareLocation())
        return std::make_unique<ProxyShareSetting>(true, services, texts);
    const QStringList names = namesOf(location);
    if (names.size() != 1) return nullptr;
    const auto item = settingItemByName(names.front());
    return item ? makeSettingsEntryPage(*item, true, services, texts) : nullptr;
}
} // namespace

BranchPages settingsPages(SettingsPageServices services) {
    // The closure keeps its own copy of the struct, but the reference members still point at the
    // program's objects, which must outlive it.
    return [services](const RouteMatch& match, RouteTableKind table, const settings::AppLocalizations& texts) {
        return table == RouteTableKind::wide ? widePage(namesOf(match.location), services, texts)
                                             : narrowPage(match.location, services, texts);
    };
}

} // namespace shell
