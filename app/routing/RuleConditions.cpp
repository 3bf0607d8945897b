/*
 * Edits the condition lists of a rule and sorts domain entries into groups for display. The add
 * functions turn typed text into an element and append it, or leave the list alone when the text
 * gives none. Both list-specific domainChipsByType overloads pass a size and a type lookup to the
 * general one, so the grouping exists once.
 */
#include "RuleConditions.h"

#include "CidrText.h"
#include "EntryLabels.h"

namespace routing {

// Deletes and returns at once, since the later elements have moved down by then and repeats must
// stay: taking "a" out of a, b, a leaves b, a.
bool removeFirstEqual(google::protobuf::RepeatedPtrField<std::string>& list, const QString& element) {
    const std::string wanted = element.toStdString();
    for (int i = 0; i < list.size(); ++i) {
        if (list.Get(i) == wanted) {
            list.DeleteSubrange(i, 1);
            return true;
        }
    }
    return false;
}

bool addInboundTag(x::RuleConfig& rule, const QString& text) {
    if (text.isEmpty()) return false;
    rule.add_inboundtags(text.toStdString());
    return true;
}

bool addDestinationCidr(x::RuleConfig& rule, const QString& text) {
    const std::optional<QString> canonical = canonicalCidrText(text);
    if (!canonical) return false;
    rule.add_dstcidrs(canonical->toStdString());
    return true;
}

bool addAppId(x::RuleConfig& rule, x::AppId::Type type, const QString& text) {
    std::optional<x::AppId> app = appEntry(type, text);
    if (!app) return false;
    *rule.add_appids() = std::move(*app);
    return true;
}

DomainEntryCheck addDomain(google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains,
                           x::common::geo::Domain::Type type, const QString& text,
                           const settings::AppLocalizations& texts) {
    DomainEntryCheck check = checkDomainEntry(type, text, texts);
    // The check goes back to the caller whether or not it gave a domain to append.
    if (check.domain) *domains.Add() = *check.domain;
    return check;
}

// Scans the whole input once per type, so positions stay ascending and refer to the caller's list.
// Types Plain, Full, Plain give Plain the positions 0 and 2, Full the position 1, and the other
// two groups none.
QList<DomainChipGroup> domainChipsByType(qsizetype count,
                                         const std::function<x::common::geo::Domain::Type(qsizetype)>& typeAt,
                                         const settings::AppLocalizations& texts) {
    using Domain = x::common::geo::Domain;
    QList<DomainChipGroup> groups;
    for (const Domain::Type type : {Domain::Plain, Domain::RootDomain, Domain::Full, Domain::Regex}) {
        DomainChipGroup group;
        group.type = type;
        group.label = domainTypeLabel(type, texts);
        for (qsizetype i = 0; i < count; ++i) {
            if (typeAt(i) == type) group.positions.append(i);
        }
        groups.append(std::move(group));
    }
    return groups;
}

QList<DomainChipGroup> domainChipsByType(const google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains,
                                         const settings::AppLocalizations& texts) {
    return domainChipsByType(
        domains.size(), [&](qsizetype i) { return domains.Get(static_cast<int>(i)).type(); }, texts);
}

QList<DomainChipGroup> domainChipsByType(const QList<db::GeoDomain>& rows, const settings::AppLocalizations& texts) {
    return domainChipsByType(rows.size(), [&](qsizetype i) { return rows[i].geoDomain.type(); }, texts);
}

} // namespace routing
