#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {
class XApiClient;
}
namespace db {
class OutboundRepository;
}

namespace nodes {

class SubscriptionResults;

// One update request to the core: fetched through the direct outbound first, then through at most
// kMaxNodes usable nodes, fastest first. The outcome is shown as a snack bar whose action opens
// the failures, then changed runs. After a reply of at least kLargeReply nodes and failed lines,
// the heap's freed pages go back to the system.
class SubscriptionRequests {
public:
    static constexpr int kMaxNodes = 5;
    static constexpr std::int64_t kLargeReply = 50'000;

    SubscriptionRequests(core::XApiClient& api, db::OutboundRepository& repository,
                         SubscriptionResults& results, std::function<void()> changed);

    // Fails with the request's error; nothing is shown then.
    QCoro::Task<> run(bool all, std::int64_t id);

private:
    core::XApiClient& m_api;
    db::OutboundRepository& m_repository;
    SubscriptionResults& m_results;
    std::function<void()> m_changed;
    // A request may be answered after its owner went; it looks here first.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace nodes
