#include "OutboundSection.h"

#include "AppError.h"
#include "BuiltInNames.h"
#include "ConfigRowReader.h"
#include "DirectHandler.h"
#include "HandlerRows.h"
#include "Log.h"

#include <charconv>
#include <unordered_map>

namespace core {

std::int64_t parseNodeId(const std::string& tag) {
    const char* begin = tag.data();
    const char* end = tag.data() + tag.size();
    if (begin != end && *begin == '+') ++begin;
    std::int64_t id = 0;
    const auto [stop, error] = std::from_chars(begin, end, id);
    if (begin == end || error != std::errc() || stop != end)
        throw engine::AppError(QStringLiteral("Invalid radix-10 number: %1").arg(QString::fromStdString(tag)),
                               QStringLiteral("invalid-argument"));
    return id;
}

x::OutboundConfig buildOutboundSection(ConfigRowReader& reader, const x::RouterConfig& router) {
    x::OutboundConfig outbound;
    auto& handlers = *outbound.mutable_handlers();
    *handlers.Add() = core_api::directHandlerConfig();
    // Within this build a node read once is copied for the next rule naming it; -1 marks a
    // deleted node.
    std::unordered_map<std::int64_t, int> firstIndex;
    for (const x::RuleConfig& rule : router.rules()) {
        const std::string& tag = rule.outboundtag();
        if (tag.empty() || tag == names::kDirectOutbound || tag == names::kDnsOutbound) continue;
        const std::int64_t id = parseNodeId(tag);
        const auto known = firstIndex.find(id);
        if (known != firstIndex.end()) {
            if (known->second >= 0) *handlers.Add() = handlers.Get(known->second);
            continue;
        }
        auto config = reader.node(id);
        if (config && config->handler_case() == x::HandlerConfig::HANDLER_NOT_SET) {
            // Neither a single outbound nor a chain: the core would get a handler with no tag.
            engine::logInfo(QStringLiteral("node %1 has no outbound or chain config, left out").arg(id));
            config.reset();
        }
        if (!config) {
            firstIndex.emplace(id, -1);
            continue;
        }
        // Read for this build alone, so tagged in place and moved, not copied.
        db::setHandlerConfigRowId(*config, id);
        firstIndex.emplace(id, handlers.size());
        *handlers.Add() = std::move(*config);
    }
    return outbound;
}

} // namespace core
