#pragma once

#include "RunConfigBuilder.h"

namespace core {

class CoreConfigBuilder;

// The application's configuration builder as the core controller uses it.
class CoreConfigRunBuilder final : public RunConfigBuilder {
public:
    explicit CoreConfigRunBuilder(CoreConfigBuilder& builder) : m_builder(builder) {}

    QCoro::Task<x::YxConfig> buildRunConfig(std::optional<std::string> certificate) override;

private:
    CoreConfigBuilder& m_builder;
};

} // namespace core
