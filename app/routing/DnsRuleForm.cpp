/*
 * Holds the state of a DNS rule being edited and builds the finished rule on request. The name and
 * the chosen server live beside the working copy and enter the result only in buildDnsRule, while
 * query types are edited in the copy directly. Stored servers arrive later through serversLoaded,
 * so a rule's server may be resolved in two steps. Failed checks leave flags that nameError and
 * serverError turn into messages.
 */
#include "DnsRuleForm.h"

#include "AppLocalizations.h"
#include "BuiltInNames.h"
#include "DnsServers.h"

#include <algorithm>

namespace routing {

DnsRuleFormModel::DnsRuleFormModel(const std::optional<x::DnsRuleConfig>& edited) : m_servers(defaultDnsServers()) {
    if (edited) {
        m_nameText = QString::fromStdString(edited->rulename());
        m_rule = *edited;
        const QString server = QString::fromStdString(m_rule.dnsservername());
        // Only the built-in servers are known at this point; a rule naming a stored one stays
        // without a choice until serversLoaded finds it.
        for (const db::DnsServer& entry : m_servers) {
            if (entry.name == server) {
                m_chosenServer = server;
                break;
            }
        }
    }
    refreshEnabledConditions();
}

void DnsRuleFormModel::chooseServer(const QString& name) {
    m_chosenServer = name;
    m_hasServerError = false;
}

void DnsRuleFormModel::serversLoaded(const QList<db::DnsServer>& rows) {
    // Starting again from the built-in list keeps a repeated load from duplicating rows.
    m_servers = defaultDnsServers();
    m_servers.append(rows);
    // A choice already made, by the user or the constructor, wins over the name in the rule.
    if (m_chosenServer) return;
    const QString wanted = QString::fromStdString(m_rule.dnsservername());
    for (const db::DnsServer& row : rows) {
        if (row.name == wanted) {
            m_chosenServer = row.name;
            return;
        }
    }
}

bool DnsRuleFormModel::isTypeIncluded(x::DnsType type) const {
    const auto& types = m_rule.includedtypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

void DnsRuleFormModel::toggleType(x::DnsType type) { setTypeIncluded(type, !isTypeIncluded(type)); }

void DnsRuleFormModel::setTypeIncluded(x::DnsType type, bool included) {
    auto& types = *m_rule.mutable_includedtypes();
    const auto at = std::find(types.begin(), types.end(), type);
    if (included && at == types.end()) types.Add(type);
    if (!included && at != types.end()) types.erase(at);
    // The condition flags are cached, so they must be recomputed after each change to the types;
    // whoever edits domains through rule() has to call this too.
    refreshEnabledConditions();
}

void DnsRuleFormModel::refreshEnabledConditions() {
    m_typeEnabled = m_rule.includedtypes_size() > 0;
    m_domainEnabled = m_rule.domains_size() > 0 || m_rule.domaintags_size() > 0;
}

std::optional<x::DnsRuleConfig> DnsRuleFormModel::buildDnsRule() {
    m_hasNameError = m_nameText.isEmpty();
    if (m_hasNameError) return std::nullopt;
    m_hasServerError = !m_chosenServer;
    if (m_hasServerError) return std::nullopt;
    // Filling a copy leaves m_rule with its original name and server, so a build can be repeated
    // after further edits.
    x::DnsRuleConfig rule = m_rule;
    rule.set_dnsservername(m_chosenServer->toStdString());
    rule.set_rulename(m_nameText.toStdString());
    rule.set_fakeenabled(*m_chosenServer == QString::fromUtf8(core::names::kFakeDnsServer));
    return rule;
}

std::optional<QString> DnsRuleFormModel::nameError(const settings::AppLocalizations& texts) const {
    if (!m_hasNameError) return std::nullopt;
    return texts.text(QStringLiteral("请输入规则名称"), QStringLiteral("Please enter rule name"));
}

std::optional<QString> DnsRuleFormModel::serverError(const settings::AppLocalizations& texts) const {
    if (!m_hasServerError) return std::nullopt;
    return texts.text(QStringLiteral("请选择一个DNS服务器"), QStringLiteral("Select at least one dns server"));
}

} // namespace routing
