#include "HandlerRows.h"

namespace db {

QString rowHandlerTag(const OutboundHandler& row) {
    if (row.config.has_outbound()) return QString::fromStdString(row.config.outbound().tag());
    return QString::fromStdString(row.config.chain().tag());
}

x::HandlerConfig handlerConfigOfRow(const OutboundHandler& row) {
    x::HandlerConfig copy = row.config;
    const std::string tag = std::to_string(row.id);
    if (copy.has_outbound()) {
        copy.mutable_outbound()->set_tag(tag);
    } else if (copy.has_chain()) {
        copy.mutable_chain()->set_tag(tag);
    }
    return copy;
}

QList<x::HandlerConfig> handlerConfigsOfRows(const QList<OutboundHandler>& rows) {
    QList<x::HandlerConfig> configs;
    configs.reserve(rows.size());
    for (const auto& row : rows) configs.push_back(handlerConfigOfRow(row));
    return configs;
}

bool rowIsOutbound(const OutboundHandler& row) { return row.config.has_outbound(); }

const x::OutboundHandlerConfig& rowOutbound(const OutboundHandler& row) { return row.config.outbound(); }

} // namespace db
