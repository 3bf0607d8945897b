#include "NodeTaps.h"

namespace nodes {

using settings::Col;

std::optional<NodeListEvent> nodeTapEvent(const NodeRowPtr& row, Col column, const TapContext& context) {
    if (!row) return std::nullopt;
    switch (column) {
    case Col::select: return ToggleNodeChecked{row};
    case Col::usable:
    case Col::ping: return TestNodes{NodeRows{row}};
    case Col::speed: return SpeedTestNodes{NodeRows{row}};
    case Col::active: return SelectNode{row, !row->handler.selected};
    case Col::countryIcon:
    case Col::remark:
    case Col::remarkProtocol:
    case Col::address:
    case Col::protocol:
    case Col::sni: break;
    }
    if (context.multiSelect) return ToggleNodeChecked{row};
    // Choosing by hand means something only when traffic goes to the proxy selector and its
    // nodes are chosen by hand.
    if (context.usesProxySelector && context.mode == settings::ProxySelectorMode::manual)
        return SelectNode{row, !row->handler.selected};
    return std::nullopt;
}

} // namespace nodes
