#include "DeepLinkSource.h"

#include "Detach.h"
#include "Log.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace shell {

struct DeepLinkSource::State {
    std::deque<QString> pending;
    std::optional<QString> handling;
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
        state->handling = link;
        // The copy keeps the listener alive while it works, even if it stops listening.
        const auto listener = state->listener;
        try {
            co_await (*listener)(link);
        } catch (const std::exception& e) {
            engine::logError(QStringLiteral("deep link listener error"), e);
        }
        state->handling.reset();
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
    // A page that sends one link many times gets one answer, not one dialog after another.
    if (m_state->handling == link || std::find(m_state->pending.begin(), m_state->pending.end(), link) !=
                                         m_state->pending.end()) {
        engine::logDebug(QStringLiteral("deep link dropped: the same link waits already"));
        return;
    }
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
