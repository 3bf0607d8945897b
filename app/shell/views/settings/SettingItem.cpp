/*
 * Supplies the names, titles, subtitles and icons of the settings entries from a single table. The
 * functions fetch an entry's row through textsOf and convert its characters to QString, while
 * settingItemByName goes the other way by comparing route names.
 */
#include "SettingItem.h"

namespace shell {

namespace {
// The route name, value name and icon are decoded as Latin-1 and should stay ASCII; titles and
// subtitles are decoded as UTF-8.
struct ItemTexts {
    const char* routeName;
    const char* valueName;
    const char* titleZh;
    const char* titleEn;
    const char* subtitleZh;
    const char* subtitleEn;
    const char* icon;
};

const ItemTexts& textsOf(SettingItem item) {
    // Rows are found by the enum's numeric value, so they must follow its order: contactUs is 4
    // and takes the fifth row. A row too few still compiles and leaves null pointers at the end.
    static const std::array<ItemTexts, kSettingItems.size()> table{{
        {"account", "account", "账户", "Account", "", "", "account"},
        {"advanced", "advanced", "高级", "Advanced", "VPN相关设置", "VPN related settings", "advanced"},
        {"general", "general", "通用", "General", "", "", "general"},
        {"privacy", "privacyPolicy", "隐私政策", "Privacy Policy", "", "", "privacy"},
        {"contactUs", "contactUs", "联系我们", "Contact Us", "", "", "contact"},
        {"openSourceSoftwareNotice", "openSourceSoftwareNotice", "开源软件声明", "Open Source Software Notice", "", "",
         "license"},
        {"debugLog", "debugLog", "开发者日志", "Debug Log", "", "", "debug"},
    }};
    return table.at(static_cast<std::size_t>(item));
}
} // namespace

QString routeNameOf(SettingItem item) { return QString::fromLatin1(textsOf(item).routeName); }

QString settingLocationOf(SettingItem item) { return QStringLiteral("/setting/") + routeNameOf(item); }

// The match is case-sensitive and uses route names only: "privacy" finds privacyPolicy, but
// "privacyPolicy" finds nothing.
std::optional<SettingItem> settingItemByName(const QString& name) {
    for (const SettingItem item : kSettingItems) {
        if (routeNameOf(item) == name) return item;
    }
    return std::nullopt;
}

QString toString(SettingItem item) { return QStringLiteral("SettingItem.") + QString::fromLatin1(textsOf(item).valueName); }

QString settingItemTitle(SettingItem item, const settings::AppLocalizations& texts) {
    const ItemTexts& t = textsOf(item);
    return texts.text(QString::fromUtf8(t.titleZh), QString::fromUtf8(t.titleEn));
}

QString settingItemSubtitle(SettingItem item, const settings::AppLocalizations& texts) {
    const ItemTexts& t = textsOf(item);
    return texts.text(QString::fromUtf8(t.subtitleZh), QString::fromUtf8(t.subtitleEn));
}

QString settingItemIcon(SettingItem item) { return QString::fromLatin1(textsOf(item).icon); }

} // namespace shell
