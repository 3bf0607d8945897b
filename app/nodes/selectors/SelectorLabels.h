#pragma once

#include "AppLocalizations.h"

#include "x/router.pb.h"

#include <QString>

namespace nodes {

// The chip texts of a selector's strategies; a value without a label gives an empty text.
QString selectStrategyLabel(x::SelectorConfig::SelectingStrategy strategy, const settings::AppLocalizations& texts);
QString balanceStrategyLabel(x::SelectorConfig::BalanceStrategy strategy, const settings::AppLocalizations& texts);

// The strategies the editor offers, in its order.
inline constexpr x::SelectorConfig::SelectingStrategy kOfferedStrategies[] = {
    x::SelectorConfig::ALL, x::SelectorConfig::ALL_OK, x::SelectorConfig::LEAST_PING,
    x::SelectorConfig::MOST_THROUGHPUT};

// Whether the balancing strategy matters: a strategy that picks one best node does not balance.
bool strategyBalances(x::SelectorConfig::SelectingStrategy strategy);

} // namespace nodes
