/*
 * Supplies the wording that routing checks show when an entry, a name or a set is refused. Each
 * function hands a Chinese and an English literal to AppLocalizations::text and returns the
 * result, so nothing is kept between calls and the wording follows the object passed in. The
 * Chinese text comes first in every call; both arguments have the same type, so swapped ones would
 * still compile.
 */
#include "RoutingMessages.h"

#include "AppLocalizations.h"

namespace routing::messages {

QString invalidIp(const settings::AppLocalizations& l) { return l.text(QStringLiteral("无效的IP"), QStringLiteral("Invalid IP")); }

QString invalidCidr(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("无效的CIDR"), QStringLiteral("Invalid CIDR"));
}

QString invalidRegex(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("无效的正则表达式"), QStringLiteral("Invalid regular expression"));
}

QString domainTooLong(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("域名过长"), QStringLiteral("Domain too long"));
}

QString spaceInEntry(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("条目中不能有空格"), QStringLiteral("An entry cannot contain spaces"));
}

QString controlInEntry(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("条目中不能有控制字符"), QStringLiteral("An entry cannot contain control characters"));
}

QString invalidUrl(const settings::AppLocalizations& l) { return l.text(QStringLiteral("无效的URL"), QStringLiteral("Invalid URL")); }

QString invalidAddress(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("地址有误"), QStringLiteral("Invalid Address"));
}

// Says only that something is empty, without naming it; addressEmpty, poolEmpty and nameEmpty are
// the variants that do.
QString empty(const settings::AppLocalizations& l) { return l.text(QStringLiteral("空"), QStringLiteral("Empty")); }

QString addressEmpty(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("地址不能为空"), QStringLiteral("Address cannot be empty"));
}

QString poolEmpty(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("地址池不能为空"), QStringLiteral("Address pool cannot be empty"));
}

QString nameEmpty(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("名称不能为空"), QStringLiteral("Name cannot be empty"));
}

// Speaks of sets only; a repeated DNS server name has its own text in duplicateDnsServerName.
QString setNameTaken(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("集合的名称不能重复"), QStringLiteral("Set name cannot be duplicated"));
}

// Covers a set that lists itself as well as a longer loop, such as A including B while B includes
// A.
QString setIncludesItself(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("大集合不能直接或间接包含自身"),
                  QStringLiteral("A large set cannot include itself, directly or through other sets"));
}

QString duplicateDnsServerName(const settings::AppLocalizations& l) {
    return l.text(QStringLiteral("DNS服务器名称与已有DNS服务器重复"), QStringLiteral("Duplicate DNS server name"));
}

} // namespace routing::messages
