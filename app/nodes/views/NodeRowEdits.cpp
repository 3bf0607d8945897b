/*
 * Opens the chain or node editor for a stored row, waits for it, and turns a saved result into an
 * UpdateNode for the node list.
 */
#include "NodeRowEdits.h"

#include "ChainProxyDialog.h"
#include "NodeEditor.h"

#include "NodeListPort.h"

namespace nodes {

db::OutboundHandler chainRowAfterEdit(const db::OutboundHandler& row, x::ChainHandlerConfig chain) {
    x::HandlerConfig config;
    *config.mutable_chain() = std::move(chain);
    db::OutboundHandler edited;
    edited.id = row.id;
    edited.selected = row.selected;
    edited.config = std::move(config);
    return edited;
}

QCoro::Task<> editNodeRow(NodeListPort& nodeList, db::OutboundRepository& repository, EditorPlace place,
                          QList<NodeView> views, db::OutboundHandler row) {
    if (row.config.has_chain()) {
        ExistingNodeSources sources{repository, std::move(views)};
        // A copy, because the row is read again after the wait for its id and selection; a plain
        // node's row is moved into its editor instead.
        x::ChainHandlerConfig chain = row.config.chain();
        const std::optional<x::ChainHandlerConfig> edited =
            co_await editChain(std::move(place), std::move(sources), std::move(chain));
        if (edited) nodeList.add(UpdateNode{chainRowAfterEdit(row, *edited)});
        co_return;
    }
    // A config holding neither kind opens no editor.
    if (!row.config.has_outbound()) co_return;
    const std::optional<db::OutboundHandler> edited = co_await editNode(std::move(place), std::move(row));
    if (edited) nodeList.add(UpdateNode{*edited});
}

} // namespace nodes
