#pragma once

#include "ConnectionLogFilter.h"
#include "LogRingBuffer.h"

#include <cstdint>
#include <memory>

namespace logs {

// What the log page shows. Every emitted state is a new one (its revision says so), also when
// its view is the same buffer with new content: the page renders each. The controller owns the
// buffers and changes them in place; the page only reads them.
struct ConnectionLogState {
    bool enabled = false;
    ConnectionLogFilter filter;
    // The full log while the filter is open, else the items that pass it.
    std::shared_ptr<const LogRingBuffer> view;
    bool showApp = false;
    bool showHandler = false;
    std::uint64_t revision = 0;

    bool operator==(const ConnectionLogState&) const = default;
};

} // namespace logs
