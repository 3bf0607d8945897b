/*
 * Queues tunnel states and sends them from a single coroutine: push starts drain only when none is
 * running, and a running drain also picks up values added while it waits.
 */
#include "YxStatusPushes.h"

#include "ApiClient.h"
#include "AppError.h"
#include "Detach.h"
#include "Log.h"

namespace core {

YxStatusPushes::YxStatusPushes(std::shared_ptr<core_api::ApiClient> api) : m_api(std::move(api)) {}

void YxStatusPushes::push(bool on) {
    m_queue.push_back(on);
    if (m_sending) return;
    m_sending = true;
    engine::detach(drain(), QStringLiteral("UpdateYxStatus"));
}

QCoro::Task<> YxStatusPushes::drain() {
    // Keeps the queue alive across each co_await.
    const auto self = shared_from_this();
    while (!m_queue.empty()) {
        x::api::UpdateYxStatusRequest request;
        request.set_on(m_queue.front());
        m_queue.pop_front();
        try {
            co_await m_api->updateYxStatus(std::move(request));
        } catch (const engine::AppError& e) {
            // The reply is ignored; the next status push still follows.
            engine::logDebug(QStringLiteral("UpdateYxStatus error: ") + e.text());
        }
    }
    // Nothing suspends between the empty check and this line, so no push is missed.
    m_sending = false;
}

} // namespace core
