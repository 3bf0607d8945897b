/*
 * Builds rows and edits them by copying, so lists sharing the old row keep its values.
 */
#include "NodeRow.h"

#include "NodeTexts.h"

#include "HandlerRows.h"

namespace nodes {

NodeRowPtr makeNodeRow(db::OutboundHandler handler) {
    auto row = std::make_shared<NodeRow>();
    row->protocolText = nodeProtocolText(handler);
    row->name = nodeDisplayName(handler);
    // Moved last, because both texts above are still read from handler.
    row->handler = std::move(handler);
    return row;
}

NodeRowPtr withHandler(const NodeRowPtr& row, const std::function<void(db::OutboundHandler&)>& change) {
    auto copy = std::make_shared<NodeRow>(*row);
    change(copy->handler);
    return copy;
}

} // namespace nodes
