/*
 * Recognises built-in sets by fixed lists of stored names, one list per kind, and hands the
 * translation of set names to core::displayNameOfBuiltIn.
 */
#include "SetNames.h"

#include "BuiltInNameTexts.h"

namespace routing {

namespace {

bool isOneOf(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name == QStringView(candidate)) return true;
    }
    return false;
}

} // namespace

// The kind matters as much as the name: "GFW" is built-in as a small domain or small IP set, but
// not as a large or an app set.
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
    return core::displayNameOfBuiltIn(core::BuiltInName::set, name, texts);
}

} // namespace routing
