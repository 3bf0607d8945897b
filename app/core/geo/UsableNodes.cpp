#include "UsableNodes.h"

#include "OutboundRepository.h"

#include <functional>
#include <memory>
#include <string>

namespace core {

QCoro::Task<EncodedNodes> usableNodesFastestFirst(db::AppDatabase& database) {
    db::OutboundRepository repository(database);
    db::HandlerFilter filter;
    filter.usable = true;
    filter.orderBySpeed = true;
    auto encoder = std::make_shared<NodeEncoder>();
    // Named, not a temporary of the co_await: GCC 12 may destroy such temporaries twice.
    std::function<void(db::OutboundHandler&&)> encode = [encoder](db::OutboundHandler&& row) {
        x::HandlerConfig& config = row.config;
        const std::string tag = std::to_string(row.id);
        if (config.has_outbound()) {
            config.mutable_outbound()->set_tag(tag);
        } else if (config.has_chain()) {
            config.mutable_chain()->set_tag(tag);
        }
        encoder->add(config);
    };
    co_await repository.visitHandlers(std::move(filter), std::move(encode));
    co_return encoder->finish();
}

} // namespace core
