#include "SnackBarQueue.h"

#include "Detach.h"

#include <deque>

namespace settings {

struct SnackBarQueue::State {
    explicit State(engine::Clock& c) : clock(c), shown(std::optional<SnackBarMessage>()) {}

    engine::Clock& clock;
    bool hasHost = false;
    quint64 nextId = 0;
    std::optional<SnackBarMessage> current;
    std::deque<SnackBarMessage> waiting;
    engine::ReplayStream<std::optional<SnackBarMessage>> shown;
};

namespace {

void showNext(const std::shared_ptr<SnackBarQueue::State>& state);

// Holds the state, not the queue, so a queue destroyed while a message is shown is safe.
QCoro::Task<> expireLater(std::shared_ptr<SnackBarQueue::State> state, SnackBarMessage message) {
    co_await state->clock.sleep(message.duration);
    if (!state->current || state->current->id != message.id) co_return;
    showNext(state);
}

void showNext(const std::shared_ptr<SnackBarQueue::State>& state) {
    state->current.reset();
    if (!state->waiting.empty()) {
        state->current = state->waiting.front();
        state->waiting.pop_front();
    }
    state->shown.push(state->current);
    if (state->current) engine::detach(expireLater(state, *state->current), QStringLiteral("snack bar"));
}

} // namespace

SnackBarQueue::SnackBarQueue(engine::Clock& clock) : m_state(std::make_shared<State>(clock)) {}

// The shown message's timer outlives the queue: with nothing left shown or waiting, it wakes to
// nothing and starts no other.
SnackBarQueue::~SnackBarQueue() {
    m_state->current.reset();
    m_state->waiting.clear();
    m_state->shown.close();
}

void SnackBarQueue::attachHost() { m_state->hasHost = true; }

void SnackBarQueue::detachHost() {
    m_state->hasHost = false;
    m_state->waiting.clear();
    if (!m_state->current) return;
    m_state->current.reset();
    m_state->shown.push(std::nullopt);
}

bool SnackBarQueue::hasHost() const { return m_state->hasHost; }

void SnackBarQueue::showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) {
    if (text.isEmpty() || !m_state->hasHost) return;
    m_state->waiting.push_back(SnackBarMessage{++m_state->nextId, text, duration.value_or(kDefaultDuration)});
    if (!m_state->current) showNext(m_state);
}

void SnackBarQueue::showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration,
                                 SnackBarAction action) {
    if (text.isEmpty() || !m_state->hasHost) return;
    SnackBarMessage message{++m_state->nextId, text, duration.value_or(kDefaultDuration)};
    if (!action.label.isEmpty() && action.run) message.action = std::move(action);
    m_state->waiting.push_back(std::move(message));
    if (!m_state->current) showNext(m_state);
}

void SnackBarQueue::hideCurrent() {
    if (m_state->current) showNext(m_state);
}

std::optional<SnackBarMessage> SnackBarQueue::current() const { return m_state->current; }

std::size_t SnackBarQueue::waitingCount() const { return m_state->waiting.size(); }

const engine::ReplayStream<std::optional<SnackBarMessage>>& SnackBarQueue::shown() const {
    return m_state->shown;
}

} // namespace settings
