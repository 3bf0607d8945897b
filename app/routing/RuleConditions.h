#pragma once

#include "EntryChecks.h"

#include "MessageBytes.h"
#include "Rows.h"

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include <QList>
#include <QString>

#include <functional>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The list operations of the condition sections. New elements go at the end and repeats are
// allowed; removing takes out the first equal element only.

// Messages are equal when their deterministic bytes are. False when none is equal.
template <typename Message>
bool removeFirstEqual(google::protobuf::RepeatedPtrField<Message>& list, const Message& element) {
    for (int i = 0; i < list.size(); ++i) {
        if (core_api::messagesEqual(list.Get(i), element)) {
            list.DeleteSubrange(i, 1);
            return true;
        }
    }
    return false;
}
bool removeFirstEqual(google::protobuf::RepeatedPtrField<std::string>& list, const QString& element);

// The inbound box: an empty text adds nothing. The router rule form also commits the box's
// pending text this way when it is saved.
bool addInboundTag(x::RuleConfig& rule, const QString& text);
// The IP box: added only when it is a valid range, in its canonical text (canonicalCidrText).
bool addDestinationCidr(x::RuleConfig& rule, const QString& text);
// The app box: blank adds nothing.
bool addAppId(x::RuleConfig& rule, x::AppId::Type type, const QString& text);
// The domain matcher of a router or DNS rule, checked as set entries are (checkDomainEntry);
// the domain is appended when the check gives one.
DomainEntryCheck addDomain(google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains,
                           x::common::geo::Domain::Type type, const QString& text,
                           const settings::AppLocalizations& texts);

// A group of domain chips: its label chip, then the positions of its domains in list order.
struct DomainChipGroup {
    x::common::geo::Domain::Type type = x::common::geo::Domain::Plain;
    QString label{};
    QList<qsizetype> positions{};
    bool operator==(const DomainChipGroup&) const = default;
};

// Always the four groups, Keyword, Root Domain, Exact, Regular Expression (not the order of
// the type drop-down); a group without domains keeps its label chip. Domains of any other type
// are in no group.
QList<DomainChipGroup> domainChipsByType(qsizetype count,
                                         const std::function<x::common::geo::Domain::Type(qsizetype)>& typeAt,
                                         const settings::AppLocalizations& texts);
QList<DomainChipGroup> domainChipsByType(const google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains,
                                         const settings::AppLocalizations& texts);
QList<DomainChipGroup> domainChipsByType(const QList<db::GeoDomain>& rows, const settings::AppLocalizations& texts);

} // namespace routing
