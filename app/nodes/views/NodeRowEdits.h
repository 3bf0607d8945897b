#pragma once

#include "EditorPlace.h"

#include "NodeListState.h"

#include "Rows.h"

#include "x/handler.pb.h"

#include <QCoroTask>

namespace db {
class OutboundRepository;
}

namespace nodes {

// The row stored after its chain was edited: the same id and selection, the new chain, and no
// test results, country, server address or subscription, since they belonged to the old hops.
db::OutboundHandler chainRowAfterEdit(const db::OutboundHandler& row, x::ChainHandlerConfig chain);

class NodeListPort;

// Edits a stored node or chain where `place` says, and has the node list store what comes back;
// nothing when the editor closes without saving. Uses nothing of the view that asked for it, so
// the page may go while the editor is open. `views` are the views a chain's hops are chosen from.
QCoro::Task<> editNodeRow(NodeListPort& nodeList, db::OutboundRepository& repository, EditorPlace place,
                          QList<NodeView> views, db::OutboundHandler row);

} // namespace nodes
