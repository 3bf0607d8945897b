#include "DeepLinkSource.h"

#include "Detach.h"
#include "Log.h"

#include <deque>

namespace shell {

struct DeepLinkSource::State {
    std::deque<QString> pending;
    std::shared_ptr<Listener> listener;
    quint64 listenerId = 0;
    bool draining = false;
};

namespace {

QCoro::Task<> drain(std::shared_ptr<DeepLinkSource::State> state) {
    state->draining = true;
    while (state->listener && !state->pending.empty()) {
        const QString link = state->pending.front();
        state->pending.pop_front();
        // The copy keeps the listener alive while it works, even if it stops listening.
        const auto listener = state->listener;
        try {
            co_await (*listener)(link);
        } catch (const std::exception& e) {
            engine::logError(QStringLiteral("deep link listener error"), e);
        }
    }
    state->draining = false;
}

void startDraining(const std::shared_ptr<DeepLinkSource::State>& state) {
    if (state->draining || !state->listener || state->pending.empty()) return;
    engine::detach(drain(state), QStringLiteral("deep links"));
}

} // namespace

DeepLinkSource::DeepLinkSource() : m_state(std::make_shared<State>()) {}

DeepLinkSource::~DeepLinkSource() {
    m_state->listener.reset();
    m_state->pending.clear();
}

void DeepLinkSource::push(QString link) {
    m_state->pending.push_back(std::move(link));
    startDraining(m_state);
}

engine::Subscription DeepLinkSource::listen(Listener listener) {
    m_state->listener = std::make_shared<Listener>(std::move(listener));
    const quint64 id = ++m_state->listenerId;
    startDraining(m_state);
    std::weak_ptr<State> weak = m_state;
    return engine::Subscription([weak, id] {
        if (auto state = weak.lock(); state && state->listenerId == id) state->listener.reset();
    });
}

std::size_t DeepLinkSource::pendingCount() const { return m_state->pending.size(); }

} // namespace shell
