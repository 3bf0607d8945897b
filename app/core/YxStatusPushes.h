#pragma once

#include <QCoroTask>

#include <deque>
#include <memory>

namespace core_api {
class ApiClient;
}

namespace core {

// Sends UpdateYxStatus pushes one at a time, in the order given: calls started together could
// reach the server in any order and leave it with a stale tunnel state. Failures are only
// logged. Outlives its owner while a call is in flight. UI thread only.
class YxStatusPushes : public std::enable_shared_from_this<YxStatusPushes> {
public:
    explicit YxStatusPushes(std::shared_ptr<core_api::ApiClient> api);

    void push(bool on);

private:
    QCoro::Task<> drain();

    std::shared_ptr<core_api::ApiClient> m_api;
    std::deque<bool> m_queue;
    bool m_sending = false;
};

} // namespace core
