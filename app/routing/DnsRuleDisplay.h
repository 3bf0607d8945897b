#pragma once

#include "SummaryLine.h"

#include "x/router.pb.h"

#include <QList>
#include <QString>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The preset DNS rules' English names; any other name as stored.
QString localizedDnsRuleName(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts);

// "Match All" for a rule without conditions, then the domain sets and the query types; the
// explicit domains are not summarised.
QList<SummaryLine> dnsRuleSummary(const x::DnsRuleConfig& rule, const settings::AppLocalizations& texts);

} // namespace routing
