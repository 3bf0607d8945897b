#pragma once

#include "AppLocalizations.h"

#include <QString>

#include <array>
#include <optional>

namespace shell {

// The entries of the settings, in the order both lists show them.
enum class SettingItem { account, advanced, general, privacyPolicy, contactUs, openSourceSoftwareNotice, debugLog };

inline constexpr std::array<SettingItem, 7> kSettingItems{
    SettingItem::account,   SettingItem::advanced,
    SettingItem::general,   SettingItem::privacyPolicy,
    SettingItem::contactUs, SettingItem::openSourceSoftwareNotice,
    SettingItem::debugLog};

// The name of the entry's location below "/setting"; privacyPolicy's is "privacy".
QString routeNameOf(SettingItem item);
// "/setting/" and the route name.
QString settingLocationOf(SettingItem item);
// The entry whose route name is exactly `name`, or none.
std::optional<SettingItem> settingItemByName(const QString& name);
// "SettingItem." followed by the value's name.
QString toString(SettingItem item);

QString settingItemTitle(SettingItem item, const settings::AppLocalizations& texts);
// Empty for the entries without one.
QString settingItemSubtitle(SettingItem item, const settings::AppLocalizations& texts);
// The name of the entry's leading icon (settingsIcon).
QString settingItemIcon(SettingItem item);

} // namespace shell
