#pragma once

#include "x/router.pb.h"

#include <functional>
#include <optional>
#include <string>

namespace core {

// The large domain set a name stands for (by its own name or its opposite name), or none for a
// small set or a name no set has.
using LargeDomainSetLookup = std::function<std::optional<x::GreatDomainSetConfig>(const std::string& name)>;

// Follows the include and exclude lists of large domain sets from `name`, depth first in list
// order, and answers the first large set met again while its own members are being followed: one
// that includes itself, directly, through other sets or through its opposite name. None when the
// walk meets no such set. Each large set is followed once, so long chains and shared members cost
// one visit each. The builder and the set editors both ask this, so they agree on what a cycle is.
std::optional<std::string> findDomainSetCycle(const std::string& name, const LargeDomainSetLookup& lookup);

} // namespace core
