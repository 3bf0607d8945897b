/*
 * Reads and rewrites the names held in a node's configuration, which is either one outbound or a
 * chain of hops. The row id replaces the name on a copy in handlerConfigOfRow, so the stored row
 * keeps its own, while cleanNodeNames edits the configuration it is given.
 */
#include "HandlerRows.h"

#include "BidiControls.h"

namespace db {
namespace {

void cleanName(std::string& name) {
    // Every mark is U+061C (0xD8 in UTF-8) or in U+200E-U+2069 (0xE2): names without either byte,
    // nearly all of them, are left alone without being decoded.
    if (name.find_first_of("\xD8\xE2") == std::string::npos) return;
    const QString text = QString::fromStdString(name);
    const QString cleaned = engine::withoutBidiControls(text);
    // Other characters share those two bytes, such as the euro sign (E2 82 AC) or many Arabic
    // letters, so a decoded name may hold no mark; equal sizes then leave its bytes untouched.
    if (cleaned.size() != text.size()) name = cleaned.toStdString();
}

} // namespace

QString rowHandlerTag(const OutboundHandler& row) {
    if (row.config.has_outbound()) return QString::fromStdString(row.config.outbound().tag());
    // With neither case set this reads the default chain, whose tag is empty.
    return QString::fromStdString(row.config.chain().tag());
}

x::HandlerConfig handlerConfigOfRow(const OutboundHandler& row) {
    x::HandlerConfig copy = row.config;
    setHandlerConfigRowId(copy, row.id);
    return copy;
}

void setHandlerConfigRowId(x::HandlerConfig& config, std::int64_t id) {
    // Tested first because a mutable accessor would create the missing message.
    if (config.has_outbound()) {
        config.mutable_outbound()->set_tag(std::to_string(id));
    } else if (config.has_chain()) {
        config.mutable_chain()->set_tag(std::to_string(id));
    }
}

QList<x::HandlerConfig> handlerConfigsOfRows(const QList<OutboundHandler>& rows) {
    QList<x::HandlerConfig> configs;
    configs.reserve(rows.size());
    for (const auto& row : rows) configs.push_back(handlerConfigOfRow(row));
    return configs;
}

void cleanNodeNames(x::HandlerConfig& config) {
    if (config.has_outbound()) {
        cleanName(*config.mutable_outbound()->mutable_tag());
    } else if (config.has_chain()) {
        auto& chain = *config.mutable_chain();
        cleanName(*chain.mutable_tag());
        for (auto& hop : *chain.mutable_handlers()) cleanName(*hop.mutable_tag());
    }
}

bool rowIsOutbound(const OutboundHandler& row) { return row.config.has_outbound(); }

const x::OutboundHandlerConfig& rowOutbound(const OutboundHandler& row) { return row.config.outbound(); }

} // namespace db
