#include "NodeConfig.h"

#include <string>

namespace core {

void tagWithRowId(x::HandlerConfig& config, std::int64_t rowId) {
    const std::string tag = std::to_string(rowId);
    if (config.has_outbound()) {
        config.mutable_outbound()->set_tag(tag);
    } else {
        config.mutable_chain()->set_tag(tag);
    }
}

} // namespace core
