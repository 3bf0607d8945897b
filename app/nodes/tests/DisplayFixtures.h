/*
 * Declares builders that give tests a node configuration and a row around it, with no database
 * involved.
 */
#pragma once

#include "Rows.h"

#include "x/handler.pb.h"

#include <google/protobuf/message.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nodes::testing {

// Node configurations and rows for the display and table tests.
x::OutboundHandlerConfig outbound(const google::protobuf::Message& protocol, const std::string& tag,
                                  const std::string& address, std::uint32_t port = 443);
// The id is the caller's choice; nothing checks that it is unique.
db::OutboundHandler nodeRow(std::int64_t id, x::OutboundHandlerConfig node);
// An empty hop list still gives a chain row.
db::OutboundHandler chainRow(std::int64_t id, const std::string& tag,
                             const std::vector<x::OutboundHandlerConfig>& hops);

} // namespace nodes::testing
