#pragma once

#include "Rows.h"

#include "x/router.pb.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace routing {

// The set editors' fields and the results their Save gives. Each result is none while the name
// is empty (messages::nameEmpty); nothing is trimmed.

struct GreatDomainSetForm {
    QString name;
    QString oppositeName;
    x::GreatDomainSetConfig config;  // the lists being edited
};
struct GreatIpSetForm {
    QString name;
    x::GreatIPSetConfig config;
};
struct AtomicDomainSetForm {
    QString name;
    QStringList codes;
    QStringList attributes;
    QString filePath;  // not shown; kept from the stored set
    QString pendingCode;
    QString pendingAttribute;
};
struct AtomicIpSetForm {
    QString name;
    QStringList codes;
    QString filePath;
    bool inverse = false;  // not shown; kept from the stored set
    QString pendingCode;
};

GreatDomainSetForm greatDomainSetFormOf(const std::optional<x::GreatDomainSetConfig>& stored);
GreatIpSetForm greatIpSetFormOf(const std::optional<x::GreatIPSetConfig>& stored);
AtomicDomainSetForm atomicDomainSetFormOf(const std::optional<db::AtomicDomainSet>& stored);
AtomicIpSetForm atomicIpSetFormOf(const std::optional<db::AtomicIpSet>& stored);

// An add button of a code or attribute list: the field's text is appended and the field
// cleared; blank text adds nothing.
bool addListEntry(QStringList& list, QString& field);

// Choosing a set under Include puts it there and takes it out of Exclude; Exclude the other way.
// A name already in the list is not added twice.
void moveSetName(google::protobuf::RepeatedPtrField<std::string>& into,
                 google::protobuf::RepeatedPtrField<std::string>& from, const QString& name);
void includeSet(x::GreatDomainSetConfig& config, const QString& name);
void excludeSet(x::GreatDomainSetConfig& config, const QString& name);
void includeSet(x::GreatIPSetConfig& config, const QString& name);
void excludeSet(x::GreatIPSetConfig& config, const QString& name);

// The name and the opposite name (also when empty) over the edited lists.
std::optional<x::GreatDomainSetConfig> buildGreatDomainSetConfig(const GreatDomainSetForm& form);
// The name over the edited lists; the opposite name is carried over untouched.
std::optional<x::GreatIPSetConfig> buildGreatIpSetConfig(const GreatIpSetForm& form);
// Text left in the code and attribute fields is added; the set is saved with the bloom filter on.
std::optional<db::AtomicDomainSet> buildAtomicDomainSet(const AtomicDomainSetForm& form);
// Text left in the code field is dropped; inverse is kept.
std::optional<db::AtomicIpSet> buildAtomicIpSet(const AtomicIpSetForm& form);

// The row of a large domain set: the opposite-name column holds the configuration's text.
db::GreatDomainSet greatDomainSetRow(const x::GreatDomainSetConfig& config);

} // namespace routing
