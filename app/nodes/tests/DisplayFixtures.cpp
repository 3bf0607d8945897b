/*
 * Builds node configurations and rows in memory without storing them, so a test picks the ids
 * itself and fields it does not name keep their defaults. A configuration from outbound can be
 * wrapped by nodeRow as a single node or copied by chainRow as one of the hops, whose order is
 * kept.
 */
#include "DisplayFixtures.h"

#include "AnyPacking.h"

namespace nodes::testing {

x::OutboundHandlerConfig outbound(const google::protobuf::Message& protocol, const std::string& tag,
                                  const std::string& address, std::uint32_t port) {
    x::OutboundHandlerConfig node;
    node.set_tag(tag);
    node.set_address(address);
    node.set_port(port);
    *node.mutable_protocol() = core_api::pack(protocol);
    return node;
}

db::OutboundHandler nodeRow(std::int64_t id, x::OutboundHandlerConfig node) {
    db::OutboundHandler row;
    row.id = id;
    *row.config.mutable_outbound() = std::move(node);
    return row;
}

db::OutboundHandler chainRow(std::int64_t id, const std::string& tag,
                             const std::vector<x::OutboundHandlerConfig>& hops) {
    db::OutboundHandler row;
    row.id = id;
    auto* chain = row.config.mutable_chain();
    chain->set_tag(tag);
    for (const auto& hop : hops) *chain->add_handlers() = hop;
    return row;
}

} // namespace nodes::testing
