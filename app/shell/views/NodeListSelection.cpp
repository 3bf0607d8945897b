#include "NodeListSelection.h"

#include "NodeListController.h"

namespace shell {

void NodeListSelection::manualSelectorModeChosen(settings::ProxySelectorMode mode) {
    m_nodeList.add(nodes::ManualSelectorModeChosen{mode});
}

void NodeListSelection::keepSingleSelection() { m_nodeList.add(nodes::KeepSingleSelection{}); }

} // namespace shell
