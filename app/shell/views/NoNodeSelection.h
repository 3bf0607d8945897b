#pragma once

#include "ConnectionHolder.h"

namespace shell {

// Stands in until the node list exists: the home page's node events go nowhere.
class NoNodeSelection final : public NodeSelectionEvents {
public:
    void manualSelectorModeChosen(settings::ProxySelectorMode) override {}
    void keepSingleSelection() override {}
};

} // namespace shell
