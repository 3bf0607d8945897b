#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

#include <memory>

namespace nodes {

// A row of the node table: the stored node with its in-memory marks, its protocol text and its
// name, computed once. Shared between states and never changed once made; a change makes a new row.
struct NodeRow {
    db::OutboundHandler handler;
    QString protocolText;
    QString name;  // nodeDisplayName, made once: a sort by name would otherwise decode every tag again

    std::int64_t id() const { return handler.id; }
};

using NodeRowPtr = std::shared_ptr<const NodeRow>;
using NodeRows = QList<NodeRowPtr>;

// Computes the protocol text and the name; never throws, also for a configuration it cannot read.
NodeRowPtr makeNodeRow(db::OutboundHandler handler);
// A copy with the handler changed; the protocol text and the name are kept, since the
// configuration is.
NodeRowPtr withHandler(const NodeRowPtr& row, const std::function<void(db::OutboundHandler&)>& change);

} // namespace nodes
