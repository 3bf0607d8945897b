#pragma once

#include "x/router.pb.h"

namespace core {

class CoreConfigSettings;

// The manual proxy selector from the settings: tag "代理", the selected nodes, strategy ALL,
// RANDOM balancing in single mode (whatever is stored), else the stored balance strategy, and
// the stored landing nodes.
x::SelectorConfig manualSelectorConfig(const CoreConfigSettings& settings);

} // namespace core
