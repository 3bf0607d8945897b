#pragma once

#include "ReferenceRows.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

enum class ReferrerKind { largeSet, routerRule, dnsRule };

// The first row still naming a set: a large set (by name), or a custom mode's rule (the mode's
// name and the rule's).
struct SetReferrer {
    QString setName;  // the name it refers to
    ReferrerKind kind = ReferrerKind::largeSet;
    QString owner{};
    QString ruleName{};
    bool operator==(const SetReferrer&) const = default;
};

// Renaming or deleting a set that a rule or a large set still names would leave that name
// dangling, and the next build (also the live update of a running core) would fail. These find
// the first referrer of any of `names`, in one pass: the large sets in table order (their
// include and exclude lists, for domain sets also their opposite name), then each custom mode's
// router rules and, for domain sets, its DNS rules. `self`, the large set being changed, does
// not count.
std::optional<SetReferrer> findDomainSetReferrer(const ReferenceRows& rows, const QStringList& names,
                                                 const std::optional<QString>& self = std::nullopt);
std::optional<SetReferrer> findIpSetReferrer(const ReferenceRows& rows, const QStringList& names,
                                             const std::optional<QString>& self = std::nullopt);

// The names a large domain set answers to (its name and opposite name) that its replacement no
// longer does; all of them for a delete.
QStringList namesLeftBehind(const db::GreatDomainSet& old, const std::optional<x::GreatDomainSetConfig>& replacement);

// The refusal, naming the first referrer: a large set, or a custom mode and its rule.
QString setInUseText(const SetReferrer& referrer, const settings::AppLocalizations& texts);

} // namespace routing
