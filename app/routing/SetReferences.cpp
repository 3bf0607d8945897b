/*
 * Finds what still uses a set, so that a refusal to rename or delete it can name the user. The
 * find functions search the large sets first, then the rules of the custom route modes, and stop
 * at the first hit. namesLeftBehind works out which names an edit would drop, in the form
 * findDomainSetReferrer takes, and setInUseText words the resulting referrer.
 */
#include "SetReferences.h"

#include "AppLocalizations.h"
#include "SetNames.h"

#include <QSet>

namespace routing {

namespace {

using Names = google::protobuf::RepeatedPtrField<std::string>;

// The first of `list` that is wanted, or none.
std::optional<QString> firstWanted(const Names& list, const QSet<QString>& wanted) {
    // The order of `list` decides which name is reported, since the wanted names form an unordered
    // set.
    for (const std::string& name : list) {
        QString text = QString::fromStdString(name);
        if (wanted.contains(text)) return text;
    }
    return std::nullopt;
}

// Within a mode, router rules are searched before DNS rules, and a mode is finished before the
// next begins. routerTags picks the tag field to search, which lets domain and IP sets share this
// walk.
template <typename RuleTags>
std::optional<SetReferrer> findInModes(const ReferenceRows& rows, const QSet<QString>& wanted, RuleTags routerTags,
                                       bool withDnsRules) {
    for (const db::CustomRouteMode& mode : rows.customRouteModes) {
        for (const x::RuleConfig& rule : mode.routerConfig.rules()) {
            if (auto name = firstWanted(routerTags(rule), wanted))
                return SetReferrer{*name, ReferrerKind::routerRule, mode.name, QString::fromStdString(rule.rulename())};
        }
        // DNS rules are matched by domain tags alone, so a search for IP sets must leave them out
        // or a domain set of the same name would count as a use.
        if (!withDnsRules) continue;
        for (const x::DnsRuleConfig& rule : mode.dnsRules.rules()) {
            if (auto name = firstWanted(rule.domaintags(), wanted))
                return SetReferrer{*name, ReferrerKind::dnsRule, mode.name, QString::fromStdString(rule.rulename())};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SetReferrer> findDomainSetReferrer(const ReferenceRows& rows, const QStringList& names,
                                                 const std::optional<QString>& self) {
    const QSet<QString> wanted(names.begin(), names.end());
    if (wanted.isEmpty()) return std::nullopt;
    for (const db::GreatDomainSet& set : rows.greatDomainSets) {
        // A set's mention of its own names does not count as a use by another.
        if (self && set.name == *self) continue;
        auto name = firstWanted(set.set.innames(), wanted);
        if (!name) name = firstWanted(set.set.exnames(), wanted);
        // Tried only after both lists gave nothing; a set whose opposite name is wanted counts as
        // a user as well.
        if (!name && set.oppositeName && wanted.contains(*set.oppositeName)) name = set.oppositeName;
        if (name) return SetReferrer{*name, ReferrerKind::largeSet, set.name, {}};
    }
    return findInModes(rows, wanted, [](const x::RuleConfig& rule) -> const Names& { return rule.domaintags(); }, true);
}

std::optional<SetReferrer> findIpSetReferrer(const ReferenceRows& rows, const QStringList& names,
                                             const std::optional<QString>& self) {
    const QSet<QString> wanted(names.begin(), names.end());
    if (wanted.isEmpty()) return std::nullopt;
    for (const db::GreatIpSet& set : rows.greatIpSets) {
        if (self && set.name == *self) continue;
        auto name = firstWanted(set.greatIpSetConfig.innames(), wanted);
        if (!name) name = firstWanted(set.greatIpSetConfig.exnames(), wanted);
        if (name) return SetReferrer{*name, ReferrerKind::largeSet, set.name, {}};
    }
    // The final false keeps the DNS rules out of the search.
    return findInModes(rows, wanted, [](const x::RuleConfig& rule) -> const Names& { return rule.dstiptags(); }, false);
}

// Without a replacement every name the old set answered to is left behind, as on deletion. With
// one, a name survives in either role: for old names A and B, a replacement named C with opposite
// B leaves A, and one named B with opposite A leaves nothing.
QStringList namesLeftBehind(const db::GreatDomainSet& old, const std::optional<x::GreatDomainSetConfig>& replacement) {
    QStringList answered{old.name};
    if (old.oppositeName && !old.oppositeName->isEmpty()) answered << *old.oppositeName;
    if (!replacement) return answered;
    QStringList left;
    for (const QString& name : answered) {
        if (name != QString::fromStdString(replacement->name()) && name != QString::fromStdString(replacement->oppositename())) left << name;
    }
    return left;
}

QString setInUseText(const SetReferrer& referrer, const settings::AppLocalizations& texts) {
    // A rule is named inside its route mode, so the user finds it.
    const QString who = referrer.kind == ReferrerKind::largeSet
                            ? displayNameOfSet(referrer.owner, texts)
                            : referrer.owner + QStringLiteral(" / ") + referrer.ruleName;
    // The name goes in through a single arg call, so a "%1" inside the name itself is shown as it
    // is.
    return texts
        .text(QStringLiteral("集合正被“%1”使用，不能删除或重命名"),
              QStringLiteral("The set is used by “%1” and cannot be renamed or deleted"))
        .arg(who);
}

} // namespace routing
