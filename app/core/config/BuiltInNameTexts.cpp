#include "BuiltInNameTexts.h"

#include "AppLocalizations.h"

#include <array>

namespace core {

namespace {

struct Translation {
    const char16_t* stored;
    const char16_t* chinese;
    const char16_t* english;
};

constexpr std::array kTranslations{
    // Sets, also the proxy selector ("代理"), the direct ("直连") and the block ("阻止") targets.
    Translation{u"自定义直连", u"自定义直连", u"Custom Direct"},
    Translation{u"自定义代理", u"自定义代理", u"Custom Proxy"},
    Translation{u"CN游戏", u"CN游戏", u"CN Games"},
    Translation{u"私有", u"私有", u"Private"},
    Translation{u"GFW(排除自定义直连)", u"GFW(不包含自定义直连)", u"GFW (without custom direct)"},
    Translation{u"代理", u"代理", u"Proxy"},
    Translation{u"直连", u"直连", u"Direct"},
    Translation{u"阻止", u"屏蔽", u"Block"},
    Translation{u"黑名单代理", u"黑名单代理", u"Blacklist Proxy"},
    Translation{u"黑名单直连", u"黑名单直连", u"Blacklist Direct"},
    Translation{u"白名单直连", u"白名单直连", u"Whitelist Direct"},
    Translation{u"白名单代理", u"白名单代理", u"Whitelist Proxy"},
    Translation{u"全局直连", u"全局直连", u"Proxy-All Direct"},
    Translation{u"全局代理", u"全局代理", u"Proxy-All Proxy"},
    // Preset router rules.
    Translation{u"自定义直连域名", u"自定义直连域名", u"Custom Direct Domain"},
    Translation{u"自定义直连IP", u"自定义直连IP", u"Custom Direct IP"},
    Translation{u"自定义代理域名", u"自定义代理域名", u"Custom Proxy Domain"},
    Translation{u"自定义代理IP", u"自定义代理IP", u"Custom Proxy IP"},
    Translation{u"代理应用", u"代理应用", u"Proxy App"},
    Translation{u"直连应用", u"直连应用", u"Direct App"},
    Translation{u"白名单直连IP", u"白名单直连IP", u"White List Direct IP"},
    Translation{u"默认代理", u"默认代理", u"Default Proxy"},
    Translation{u"白名单直连域名", u"白名单直连域名", u"White List Direct Domain"},
    Translation{u"黑名单代理域名", u"黑名单代理域名", u"Black List Proxy Domain"},
    Translation{u"黑名单代理IP", u"黑名单代理IP", u"Black List Proxy IP"},
    Translation{u"默认直连", u"默认直连", u"Default Direct"},
    Translation{u"全局直连域名", u"全局直连域名", u"Global Direct Domain"},
    Translation{u"全局直连IP", u"全局直连IP", u"Global Direct IP"},
    Translation{u"内部DNS谷歌/CF", u"内部DNS谷歌/CF", u"Internal DNS Google/CF"},
    Translation{u"内部DNS阿里云/CF", u"内部DNS阿里云/CF", u"Internal DNS Alibaba Cloud/CF"},
    Translation{u"代理DNS服务器", u"代理DNS服务器", u"Proxy DNS Server"},
    Translation{u"直连DNS服务器", u"直连DNS服务器", u"Direct DNS Server"},
    // Preset DNS rules.
    Translation{u"黑名单代理A/AAAA", u"黑名单代理A/AAAA", u"Blacklist Proxy A/AAAA"},
    Translation{u"白名单代理A/AAAA", u"白名单代理A/AAAA", u"Whitelist Proxy A/AAAA"},
    Translation{u"全局代理A/AAAA", u"全局代理A/AAAA", u"Proxy-All Proxy A/AAAA"},
    Translation{u"代理域名(proxy domains) A/AAAA", u"代理域名 A/AAAA", u"Proxy domains A/AAAA"},
    Translation{u"代理域名(proxy domains)", u"代理域名", u"Proxy domains"},
    Translation{u"直连域名(direct domains)", u"直连域名", u"Direct domains"},
    Translation{u"直连域名", u"直连域名", u"Direct domains"},
    // Built-in DNS servers.
    Translation{u"Fake DNS Server", u"虚假DNS服务器", u"Fake DNS Server"},
    Translation{u"Default Proxy DNS Server", u"默认代理DNS服务器", u"Default Proxy DNS Server"},
    Translation{u"Default Direct DNS Server", u"默认直连DNS服务器", u"Default Direct DNS Server"},
};

} // namespace

QString displayNameOfBuiltIn(const QString& stored, const settings::AppLocalizations& texts) {
    for (const Translation& t : kTranslations) {
        if (stored == QStringView(t.stored))
            return QString::fromUtf16(texts.isChinese() ? t.chinese : t.english);
    }
    return stored;
}

} // namespace core
