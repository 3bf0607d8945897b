#pragma once

#include "NodeListEvents.h"

#include "SettingsTypes.h"

#include <optional>

namespace nodes {

// What decides the meaning of a tap on a row.
struct TapContext {
    bool multiSelect = false;
    bool usesProxySelector = false;
    settings::ProxySelectorMode mode = settings::ProxySelectorMode::auto_;
};

// The event of a tap on a cell of `row`: the cells with a tap of their own (check box, tests,
// switch) raise theirs, any other place the row's; none when the tap does nothing.
std::optional<NodeListEvent> nodeTapEvent(const NodeRowPtr& row, settings::Col column, const TapContext& context);

} // namespace nodes
