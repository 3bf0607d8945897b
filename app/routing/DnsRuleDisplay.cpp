#include "DnsRuleDisplay.h"

#include "AppLocalizations.h"

#include <array>

namespace routing {

namespace {

struct DnsRuleNameTranslation {
    const char16_t* stored;
    const char16_t* english;
};

constexpr std::array kDnsRuleNames{
    DnsRuleNameTranslation{u"黑名单代理A/AAAA", u"Blacklist Proxy A/AAAA"},
    DnsRuleNameTranslation{u"黑名单代理", u"Blacklist Proxy"},
    DnsRuleNameTranslation{u"白名单代理A/AAAA", u"Whitelist Proxy A/AAAA"},
    DnsRuleNameTranslation{u"白名单代理", u"Whitelist Proxy"},
    DnsRuleNameTranslation{u"全局代理A/AAAA", u"Proxy-All Proxy A/AAAA"},
    DnsRuleNameTranslation{u"全局代理", u"Proxy-All Proxy"},
    DnsRuleNameTranslation{u"直连域名", u"Direct domains"},
};

} // namespace

QString localizedDnsRuleName(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts) {
    const QString name = QString::fromStdString(rule.rulename());
    if (texts.isChinese()) return name;
    for (const DnsRuleNameTranslation& t : kDnsRuleNames) {
        if (name == QStringView(t.stored)) return QString::fromUtf16(t.english);
    }
    return name;
}

QList<SummaryLine> dnsRuleSummary(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts) {
    QList<SummaryLine> lines;
    if (rule.includedtypes_size() == 0 && rule.domains_size() == 0 && rule.domaintags_size() == 0)
        lines.append({texts.text(QStringLiteral("匹配所有"), QStringLiteral("Match All")), {}});
    if (rule.domaintags_size() > 0) {
        QStringList sets;
        for (const std::string& tag : rule.domaintags()) sets << QString::fromStdString(tag);
        lines.append({texts.text(QStringLiteral("域名集合"), QStringLiteral("Domain Set")) + u':', sets});
    }
    if (rule.includedtypes_size() > 0) {
        QStringList types;
        for (const int type : rule.includedtypes())
            types << QString::fromStdString(x::DnsType_Name(static_cast<x::DnsType>(type)));
        lines.append({texts.text(QStringLiteral("类型"), QStringLiteral("Type")) + u':', types});
    }
    return lines;
}

} // namespace routing
