#pragma once

#include "Rows.h"

#include "x/router.pb.h"

#include <QList>
#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The DNS rule form without its widgets: a working copy of the rule that the domain condition
// edits in place, the offered servers, the type condition and Save.
class DnsRuleFormModel {
public:
    explicit DnsRuleFormModel(const std::optional<x::DnsRuleConfig>& edited = std::nullopt);

    x::DnsRuleConfig& rule() { return m_rule; }
    const x::DnsRuleConfig& rule() const { return m_rule; }

    const QString& nameText() const { return m_nameText; }
    void setNameText(QString text) { m_nameText = std::move(text); }

    // The built-in servers, then (once loaded) the stored ones in table order.
    const QList<db::DnsServer>& servers() const { return m_servers; }
    const std::optional<QString>& chosenServer() const { return m_chosenServer; }
    void chooseServer(const QString& name);
    // With no server chosen yet, the stored one the rule names.
    void serversLoaded(const QList<db::DnsServer>& rows);

    // The type condition: a type is added at the end when absent and removed when present.
    bool isTypeIncluded(x::DnsType type) const;
    void toggleType(x::DnsType type);
    void setTypeIncluded(x::DnsType type, bool included);

    void refreshEnabledConditions();
    bool isDnsTypeEnabled() const { return m_typeEnabled; }
    bool isDomainEnabled() const { return m_domainEnabled; }
    int enabledConditionCount() const { return int(m_typeEnabled) + int(m_domainEnabled); }

    // The name check first; the server is asked for only once a name is there. fakeEnabled is
    // set exactly when the server is "Fake DNS Server", so a rule moved to another server stops
    // answering with fake addresses. None when incomplete.
    std::optional<x::DnsRuleConfig> buildDnsRule();
    std::optional<QString> nameError(const settings::AppLocalizations& texts) const;
    std::optional<QString> serverError(const settings::AppLocalizations& texts) const;

private:
    x::DnsRuleConfig m_rule;
    QString m_nameText;
    QList<db::DnsServer> m_servers;
    std::optional<QString> m_chosenServer;
    bool m_hasNameError = false;
    bool m_hasServerError = false;
    bool m_typeEnabled = false;
    bool m_domainEnabled = false;
};

} // namespace routing
