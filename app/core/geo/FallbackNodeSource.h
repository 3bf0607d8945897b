#pragma once

#include "NodeDownload.h"

#include <QCoroTask>

namespace core {

// The user's nodes that a failed plain download may be retried through.
class FallbackNodeSource {
public:
    virtual ~FallbackNodeSource() = default;
    // Every node not marked unusable, fastest first, each tagged as the core expects, encoded
    // as a DownloadRequest's handlers.
    virtual QCoro::Task<EncodedNodes> usableNodesFastestFirst() = 0;
};

} // namespace core
