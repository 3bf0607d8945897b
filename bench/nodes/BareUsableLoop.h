#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <cstddef>
#include <vector>

namespace core {
class XApiClient;
}

namespace bench {

struct BareLoopCount {
    int usable = 0;  // answered with a ping above 0
    int unusable = 0;
    int failed = 0;  // the call itself failed
};

// The requests' HandlerUsable calls straight on the API client, `concurrency` at a time, begun in
// the order given: a node test without the node list, its pool or its results.
QCoro::Task<BareLoopCount> callUsableLoop(core::XApiClient& api,
                                          const std::vector<x::api::HandlerUsableRequest>& requests,
                                          std::size_t concurrency);

} // namespace bench
