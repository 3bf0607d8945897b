#pragma once

#include "x/handler.pb.h"

#include <QCoroTask>

#include <vector>

namespace core {

// The user's nodes that a failed plain download may be retried through.
class FallbackNodeSource {
public:
    virtual ~FallbackNodeSource() = default;
    // Every node not marked unusable, fastest first, each tagged as the core expects.
    virtual QCoro::Task<std::vector<x::HandlerConfig>> usableNodesFastestFirst() = 0;
};

} // namespace core
