#pragma once

#include "ConnectionHolder.h"

namespace nodes {
class NodeListController;
}

namespace shell {

// The home page's node choices, raised on the node list.
class NodeListSelection final : public NodeSelectionEvents {
public:
    explicit NodeListSelection(nodes::NodeListController& nodeList) : m_nodeList(nodeList) {}
    void manualSelectorModeChosen(settings::ProxySelectorMode mode) override;
    void keepSingleSelection() override;

private:
    nodes::NodeListController& m_nodeList;
};

} // namespace shell
