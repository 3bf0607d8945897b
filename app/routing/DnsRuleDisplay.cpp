/*
 * Turns a stored DNS rule into what a list shows: a localized name and summary lines, each a label
 * with its values. Both functions only read the rule, and take their language from the texts
 * passed in.
 */
#include "DnsRuleDisplay.h"

#include "AppLocalizations.h"
#include "BuiltInNameTexts.h"
#include "SetNames.h"


namespace routing {

QString localizedDnsRuleName(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts) {
    return core::displayNameOfBuiltIn(core::BuiltInName::rule, QString::fromStdString(rule.rulename()), texts);
}

QList<SummaryLine> dnsRuleSummary(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts) {
    QList<SummaryLine> lines;
    // Explicit domains count as a condition here though they get no line, so a rule with only
    // those returns an empty list rather than claiming to match everything.
    if (rule.includedtypes_size() == 0 && rule.domains_size() == 0 && rule.domaintags_size() == 0)
        lines.append({texts.text(QStringLiteral("匹配所有"), QStringLiteral("Match All")), {}});
    if (rule.domaintags_size() > 0) {
        QStringList sets;
        for (const std::string& tag : rule.domaintags()) sets << displayNameOfSet(QString::fromStdString(tag), texts);
        lines.append({texts.text(QStringLiteral("域名集合"), QStringLiteral("Domain Set")) + u':', sets});
    }
    if (rule.includedtypes_size() > 0) {
        QStringList types;
        // Types keep their stored order; a number the enum does not know yields an empty name.
        for (const int type : rule.includedtypes())
            types << QString::fromStdString(x::DnsType_Name(static_cast<x::DnsType>(type)));
        lines.append({texts.text(QStringLiteral("类型"), QStringLiteral("Type")) + u':', types});
    }
    return lines;
}

} // namespace routing
