#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

namespace db {

// The node's name as the user gave it: the tag stored in its configuration.
QString rowHandlerTag(const OutboundHandler& row);
// A copy of the stored configuration whose tag is the row id as decimal text, the name the
// core knows the node by. A configuration with neither case set is returned unchanged.
x::HandlerConfig handlerConfigOfRow(const OutboundHandler& row);
// The same change made in place, for a configuration read for the core alone.
void setHandlerConfigRowId(x::HandlerConfig& config, std::int64_t id);
QList<x::HandlerConfig> handlerConfigsOfRows(const QList<OutboundHandler>& rows);
bool rowIsOutbound(const OutboundHandler& row);
// Takes the bidirectional formatting marks out of the node's names (its tag, a chain's hops'),
// which come from links and subscriptions and would otherwise draw reversed.
void cleanNodeNames(x::HandlerConfig& config);
// The single node; an empty one when the row holds a chain.
const x::OutboundHandlerConfig& rowOutbound(const OutboundHandler& row);

} // namespace db
