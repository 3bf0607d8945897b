#pragma once

#include "SetLists.h"

#include <QString>

#include <optional>

namespace routing {

// Whether saving `result` in place of the large domain set `oldName` (none for a new set) would
// let the include and exclude lists reach a set from itself, counting an opposite name as its
// owner; the builder could then never resolve the set. Decided by the builder's own walk.
bool largeDomainSetIncludesItself(const DomainSetLists& lists, const std::optional<QString>& oldName,
                                  const x::GreatDomainSetConfig& result);

} // namespace routing
