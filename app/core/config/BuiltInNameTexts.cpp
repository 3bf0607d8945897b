/*
 * Translates built-in names for display by a linear search in a constant table. A row matches on
 * its kind and its exact stored text, and the language then picks the Chinese or the English
 * column. A name without a row comes back unchanged, which is how the user's own names pass
 * through. Nothing here writes a name back, so lookups elsewhere keep working on the stored text.
 */
#include "BuiltInNameTexts.h"

#include "AppLocalizations.h"

#include <array>

namespace core {

namespace {

// One row of the table. stored is the key and is compared, never shown as such; the other two are
// the texts to show. They can differ even in Chinese: "阻止" is shown as "屏蔽" there and as "Block"
// in English.
struct Translation {
    BuiltInName kind;
    const char16_t* stored;
    const char16_t* chinese;
    const char16_t* english;
};

// Some keys repeat constants of BuiltInNames.h, for example "代理" and "自定义直连". If a spelling
// changes in one place only, the name no longer matches and is shown untranslated. Display texts
// are not unique: "直连域名(direct domains)" and "直连域名" both read "Direct domains", so a shown text
// can't be mapped back to its stored name.
constexpr std::array kTranslations{
    // Sets, also the proxy selector ("代理"), the direct ("直连") and the block ("阻止") targets.
    Translation{BuiltInName::set, u"自定义直连", u"自定义直连", u"Custom Direct"},
    Translation{BuiltInName::set, u"自定义代理", u"自定义代理", u"Custom Proxy"},
    Translation{BuiltInName::set, u"CN游戏", u"CN游戏", u"CN Games"},
    Translation{BuiltInName::set, u"私有", u"私有", u"Private"},
    Translation{BuiltInName::set, u"GFW(排除自定义直连)", u"GFW(不包含自定义直连)", u"GFW (without custom direct)"},
    Translation{BuiltInName::set, u"代理", u"代理", u"Proxy"},
    Translation{BuiltInName::set, u"直连", u"直连", u"Direct"},
    Translation{BuiltInName::set, u"阻止", u"屏蔽", u"Block"},
    Translation{BuiltInName::set, u"黑名单代理", u"黑名单代理", u"Blacklist Proxy"},
    Translation{BuiltInName::set, u"黑名单直连", u"黑名单直连", u"Blacklist Direct"},
    Translation{BuiltInName::set, u"白名单直连", u"白名单直连", u"Whitelist Direct"},
    Translation{BuiltInName::set, u"白名单代理", u"白名单代理", u"Whitelist Proxy"},
    Translation{BuiltInName::set, u"全局直连", u"全局直连", u"Proxy-All Direct"},
    Translation{BuiltInName::set, u"全局代理", u"全局代理", u"Proxy-All Proxy"},
    // Preset router rules.
    Translation{BuiltInName::rule, u"自定义直连域名", u"自定义直连域名", u"Custom Direct Domain"},
    Translation{BuiltInName::rule, u"自定义直连IP", u"自定义直连IP", u"Custom Direct IP"},
    Translation{BuiltInName::rule, u"自定义代理域名", u"自定义代理域名", u"Custom Proxy Domain"},
    Translation{BuiltInName::rule, u"自定义代理IP", u"自定义代理IP", u"Custom Proxy IP"},
    Translation{BuiltInName::rule, u"代理应用", u"代理应用", u"Proxy App"},
    Translation{BuiltInName::rule, u"直连应用", u"直连应用", u"Direct App"},
    Translation{BuiltInName::rule, u"白名单直连IP", u"白名单直连IP", u"White List Direct IP"},
    Translation{BuiltInName::rule, u"默认代理", u"默认代理", u"Default Proxy"},
    Translation{BuiltInName::rule, u"白名单直连域名", u"白名单直连域名", u"White List Direct Domain"},
    Translation{BuiltInName::rule, u"黑名单代理域名", u"黑名单代理域名", u"Black List Proxy Domain"},
    Translation{BuiltInName::rule, u"黑名单代理IP", u"黑名单代理IP", u"Black List Proxy IP"},
    Translation{BuiltInName::rule, u"默认直连", u"默认直连", u"Default Direct"},
    Translation{BuiltInName::rule, u"全局直连域名", u"全局直连域名", u"Global Direct Domain"},
    Translation{BuiltInName::rule, u"全局直连IP", u"全局直连IP", u"Global Direct IP"},
    Translation{BuiltInName::rule, u"内部DNS谷歌/CF", u"内部DNS谷歌/CF", u"Internal DNS Google/CF"},
    Translation{BuiltInName::rule, u"内部DNS阿里云/CF", u"内部DNS阿里云/CF", u"Internal DNS Alibaba Cloud/CF"},
    Translation{BuiltInName::rule, u"代理DNS服务器", u"代理DNS服务器", u"Proxy DNS Server"},
    Translation{BuiltInName::rule, u"直连DNS服务器", u"直连DNS服务器", u"Direct DNS Server"},
    // Preset DNS rules.
    Translation{BuiltInName::rule, u"黑名单代理A/AAAA", u"黑名单代理A/AAAA", u"Blacklist Proxy A/AAAA"},
    Translation{BuiltInName::rule, u"白名单代理A/AAAA", u"白名单代理A/AAAA", u"Whitelist Proxy A/AAAA"},
    Translation{BuiltInName::rule, u"全局代理A/AAAA", u"全局代理A/AAAA", u"Proxy-All Proxy A/AAAA"},
    Translation{BuiltInName::rule, u"代理域名(proxy domains) A/AAAA", u"代理域名 A/AAAA", u"Proxy domains A/AAAA"},
    Translation{BuiltInName::rule, u"代理域名(proxy domains)", u"代理域名", u"Proxy domains"},
    Translation{BuiltInName::rule, u"直连域名(direct domains)", u"直连域名", u"Direct domains"},
    Translation{BuiltInName::rule, u"直连域名", u"直连域名", u"Direct domains"},
    // Built-in DNS servers.
    Translation{BuiltInName::dnsServer, u"Fake DNS Server", u"虚假DNS服务器", u"Fake DNS Server"},
    Translation{BuiltInName::dnsServer, u"Default Proxy DNS Server", u"默认代理DNS服务器", u"Default Proxy DNS Server"},
    Translation{BuiltInName::dnsServer, u"Default Direct DNS Server", u"默认直连DNS服务器", u"Default Direct DNS Server"},
};

} // namespace

// The first matching row wins. Sets stand before rules, so a rule row added with the stored text
// of a set would never be reached.
QString displayNameOfBuiltIn(BuiltInName kind, const QString& stored, const settings::AppLocalizations& texts) {
    for (const Translation& t : kTranslations) {
        // A preset DNS rule may be named after its set ("黑名单代理").
        const bool ofKind = t.kind == kind || (kind == BuiltInName::rule && t.kind == BuiltInName::set);
        // The comparison is exact and case-sensitive. Asked as a rule, "黑名单代理" matches the set row
        // and reads "Blacklist Proxy"; asked as a set, "代理应用" matches nothing, because rule rows
        // don't serve sets.
        if (ofKind && stored == QStringView(t.stored))
            return QString::fromUtf16(texts.isChinese() ? t.chinese : t.english);
    }
    return stored;
}

} // namespace core
