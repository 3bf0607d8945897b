#include "SetNames.h"

#include "AppLocalizations.h"

#include <array>

namespace routing {

namespace {

struct Translation {
    const char16_t* stored;
    const char16_t* chinese;
    const char16_t* english;
};

constexpr std::array kTranslations{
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
};

bool isOneOf(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name == QStringView(candidate)) return true;
    }
    return false;
}

} // namespace

bool isBuiltInSet(SetKind kind, const QString& name) {
    switch (kind) {
    case SetKind::smallDomain:
        return isOneOf(name, {u"自定义直连", u"自定义代理", u"GFW", u"CN", u"CN游戏", u"私有"});
    case SetKind::smallIp:
        return isOneOf(name, {u"自定义直连", u"自定义代理", u"GFW", u"CN", u"私有"});
    case SetKind::largeDomain:
        return isOneOf(name, {u"黑名单代理", u"白名单直连", u"全局直连", u"GFW(排除自定义直连)"});
    case SetKind::largeIp:
        return isOneOf(name, {u"黑名单代理", u"白名单直连", u"全局直连"});
    case SetKind::app:
        return isOneOf(name, {u"代理", u"直连"});
    }
    return false;
}

QString displayNameOfSet(const QString& name, const settings::AppLocalizations& texts) {
    for (const Translation& t : kTranslations) {
        if (name == QStringView(t.stored)) return texts.isChinese() ? QString::fromUtf16(t.chinese) : QString::fromUtf16(t.english);
    }
    return name;
}

} // namespace routing
