#pragma once

#include "x/config.pb.h"

#include <QCoroTask>

#include <optional>
#include <string>

namespace core {

// Builds the core's full configuration from the stored settings and rows, afresh on each call.
// Failures meant for the user are CoreConfigException.
class RunConfigBuilder {
public:
    virtual ~RunConfigBuilder() = default;
    // certificate: the PEM the core's control service is pinned to; none leaves it out.
    virtual QCoro::Task<x::YxConfig> buildRunConfig(std::optional<std::string> certificate) = 0;
};

} // namespace core
