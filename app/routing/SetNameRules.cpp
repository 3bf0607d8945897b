/*
 * Decides whether a set name is already in use, by linear searches through the lists passed in.
 * isLargeDomainSetSaveTaken combines the checks for a large domain set, comparing the result with
 * the stored row so that unchanged names pass without a search for duplicates.
 */
#include "SetNameRules.h"

namespace routing {

namespace {

bool hasSmallDomainSet(const DomainSetLists& lists, const QString& name) {
    for (const db::AtomicDomainSet& set : lists.small) {
        if (set.name == name) return true;
    }
    return false;
}

// The pointer refers into `lists`, so it holds only while that list is alive and unchanged; null
// means no such set.
const db::GreatDomainSet* largeDomainSetNamed(const DomainSetLists& lists, const QString& name) {
    for (const db::GreatDomainSet& set : lists.large) {
        if (set.name == name) return &set;
    }
    return nullptr;
}

} // namespace

bool isSmallDomainSetNameTaken(const DomainSetLists& lists, const QString& name) {
    return hasSmallDomainSet(lists, name) || largeDomainSetNamed(lists, name);
}

bool isLargeDomainSetNameTaken(const DomainSetLists& lists, const QString& name) {
    if (hasSmallDomainSet(lists, name)) return true;
    for (const db::GreatDomainSet& set : lists.large) {
        if (set.name == name || QString::fromStdString(set.set.oppositename()) == name) return true;
    }
    return false;
}

bool isIpSetNameTaken(const IpSetLists& lists, const QString& name) {
    for (const db::AtomicIpSet& set : lists.small) {
        if (set.name == name) return true;
    }
    for (const db::GreatIpSet& set : lists.large) {
        if (set.name == name) return true;
    }
    return false;
}

bool isOppositeNameTaken(const DomainSetLists& lists, const std::optional<QString>& oldName, const QString& name,
                         const QString& oppositeName) {
    if (oppositeName == name || hasSmallDomainSet(lists, oppositeName)) return true;
    for (const db::GreatDomainSet& set : lists.large) {
        // The edited set's stored row is about to be replaced, so its old names do not block the
        // new opposite name.
        if (oldName && set.name == *oldName) continue;
        if (set.name == oppositeName || QString::fromStdString(set.set.oppositename()) == oppositeName) return true;
    }
    return false;
}

bool isLargeDomainSetSaveTaken(const DomainSetLists& lists, const std::optional<QString>& oldName,
                               const x::GreatDomainSetConfig& result) {
    const QString name = QString::fromStdString(result.name());
    if ((!oldName || *oldName != name) && isLargeDomainSetNameTaken(lists, name)) return true;
    const QString opposite = QString::fromStdString(result.oppositename());
    // Must come before the search below: an empty text would equal the opposite name of any set
    // that has none.
    if (opposite.isEmpty()) return false;
    const db::GreatDomainSet* old = oldName ? largeDomainSetNamed(lists, *oldName) : nullptr;
    // Without a stored row the opposite name counts as new. A changed name equal to the kept
    // opposite name was already refused above.
    const bool isNewOpposite = !old || QString::fromStdString(old->set.oppositename()) != opposite;
    return isNewOpposite && isOppositeNameTaken(lists, oldName, name, opposite);
}

} // namespace routing
