#pragma once

#include "SetLists.h"

#include <QString>

#include <optional>

namespace routing {

// Whether a set may take a name, per editor. Names are compared exactly (case and spaces
// count). The checks run for a new set and for a changed name only; `oldName` is the edited
// set's stored name, none for a new set.

// A small or a large domain set has the name.
bool isSmallDomainSetNameTaken(const DomainSetLists& lists, const QString& name);
// A small domain set has it, or a large one as its name or its opposite name, its own included.
bool isLargeDomainSetNameTaken(const DomainSetLists& lists, const QString& name);
// A small or a large IP set has it.
bool isIpSetNameTaken(const IpSetLists& lists, const QString& name);

// A large domain set's opposite name, whenever it is set and new or changed: taken when it is the
// set's own name, or any other domain set's name or opposite name. The builder finds a set by
// "name or opposite name", so two answers to one name would make that lookup fail.
bool isOppositeNameTaken(const DomainSetLists& lists, const std::optional<QString>& oldName, const QString& name,
                         const QString& oppositeName);

// The name checks of saving a large domain set, in order: its name, then its opposite name.
bool isLargeDomainSetSaveTaken(const DomainSetLists& lists, const std::optional<QString>& oldName,
                               const x::GreatDomainSetConfig& result);

} // namespace routing
