#include "CoreConfigRunBuilder.h"

#include "CoreConfigBuilder.h"

namespace core {

QCoro::Task<x::YxConfig> CoreConfigRunBuilder::buildRunConfig(std::optional<std::string> certificate) {
    co_return co_await m_builder.buildRunConfig(std::move(certificate));
}

} // namespace core
