#include "SnackBarQueue.h"

#include "Detach.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace settings {

struct SnackBarQueue::State {
    explicit State(engine::Clock& c) : clock(c), shown(std::optional<SnackBarMessage>()) {}

    engine::Clock& clock;
    bool hasHost = false;
    quint64 nextId = 0;
    std::optional<SnackBarMessage> current;
    // The shown message stays until dismissed and has had its time: a newer one may come first.
    bool currentMayYield = false;
    std::deque<SnackBarMessage> waiting;
    engine::ReplayStream<std::optional<SnackBarMessage>> shown;
};

namespace {

void showNext(const std::shared_ptr<SnackBarQueue::State>& state);
void enqueue(SnackBarQueue::State& state, SnackBarMessage message);

bool ordinaryWaits(const SnackBarQueue::State& state) {
    return std::any_of(state.waiting.begin(), state.waiting.end(),
                       [](const SnackBarMessage& m) { return m.noticeKey.isEmpty(); });
}

bool sameKind(const SnackBarMessage& a, const SnackBarMessage& b) { return !a.kind.isEmpty() && a.kind == b.kind; }

// The shown message steps back behind what waits, to come again after it, unless a newer one
// of its kind waits.
void stepBack(const std::shared_ptr<SnackBarQueue::State>& state) {
    SnackBarMessage shown = *std::exchange(state->current, std::nullopt);
    if (std::none_of(state->waiting.begin(), state->waiting.end(),
                     [&shown](const SnackBarMessage& m) { return sameKind(m, shown); }))
        enqueue(*state, std::move(shown));
    showNext(state);
}

// Holds the state, not the queue, so a queue destroyed while a message is shown is safe.
QCoro::Task<> expireLater(std::shared_ptr<SnackBarQueue::State> state, SnackBarMessage message) {
    co_await state->clock.sleep(message.duration);
    if (!state->current || state->current->id != message.id) co_return;
    if (!message.staysUntilDismissed) {
        showNext(state);
    } else if (ordinaryWaits(*state)) {
        stepBack(state);
    } else {
        state->currentMayYield = true;
    }
}

void showNext(const std::shared_ptr<SnackBarQueue::State>& state) {
    state->current.reset();
    state->currentMayYield = false;
    if (!state->waiting.empty()) {
        state->current = state->waiting.front();
        state->waiting.pop_front();
    }
    state->shown.push(state->current);
    if (state->current) engine::detach(expireLater(state, *state->current), QStringLiteral("snack bar"));
}

// Ordinary messages wait in order before every notice.
void enqueue(SnackBarQueue::State& state, SnackBarMessage message) {
    auto at = state.waiting.end();
    if (message.noticeKey.isEmpty())
        at = std::find_if(state.waiting.begin(), state.waiting.end(),
                          [](const SnackBarMessage& m) { return !m.noticeKey.isEmpty(); });
    state.waiting.insert(at, std::move(message));
}

void add(const std::shared_ptr<SnackBarQueue::State>& state, SnackBarMessage message) {
    const bool ordinary = message.noticeKey.isEmpty();
    std::erase_if(state->waiting, [&message](const SnackBarMessage& m) { return sameKind(m, message); });
    enqueue(*state, std::move(message));
    if (!state->current) {
        showNext(state);
    } else if (ordinary && (!state->current->noticeKey.isEmpty() || state->currentMayYield)) {
        // The shown notice, or a staying message that had its time, steps back behind the newcomer.
        stepBack(state);
    }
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
    clear();
}

void SnackBarQueue::clear() {
    m_state->waiting.clear();
    if (!m_state->current) return;
    m_state->current.reset();
    m_state->shown.push(std::nullopt);
}

bool SnackBarQueue::hasHost() const { return m_state->hasHost; }

void SnackBarQueue::showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) {
    if (text.isEmpty() || !m_state->hasHost) return;
    add(m_state, SnackBarMessage{++m_state->nextId, text, duration.value_or(kDefaultDuration)});
}

void SnackBarQueue::showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration,
                                 SnackBarAction action, const QString& kind) {
    if (text.isEmpty() || !m_state->hasHost) return;
    SnackBarMessage message{++m_state->nextId, text, duration.value_or(kDefaultDuration)};
    message.kind = kind;
    if (!action.label.isEmpty() && action.run) {
        message.action = std::move(action);
        message.staysUntilDismissed = true;
    }
    add(m_state, std::move(message));
}

void SnackBarQueue::showCopyable(const QString& text, SnackBarCopy copy) {
    if (text.isEmpty() || !m_state->hasHost) return;
    SnackBarMessage message{++m_state->nextId, text, kDefaultDuration};
    message.copy = std::move(copy);
    message.staysUntilDismissed = true;
    add(m_state, std::move(message));
}

void SnackBarQueue::hideCurrent() {
    if (m_state->current) showNext(m_state);
}

void SnackBarQueue::showNotice(const QString& key, const QString& text, std::chrono::milliseconds duration) {
    if (text.isEmpty() || !m_state->hasHost) return;
    const auto sameKey = [&key](const SnackBarMessage& m) { return m.noticeKey == key; };
    if ((m_state->current && sameKey(*m_state->current)) ||
        std::any_of(m_state->waiting.begin(), m_state->waiting.end(), sameKey))
        return;
    SnackBarMessage notice{++m_state->nextId, text, duration};
    notice.noticeKey = key;
    add(m_state, std::move(notice));
}

void SnackBarQueue::hideNotice(const QString& key) {
    std::erase_if(m_state->waiting, [&key](const SnackBarMessage& m) { return m.noticeKey == key; });
    if (m_state->current && m_state->current->noticeKey == key) showNext(m_state);
}

std::optional<SnackBarMessage> SnackBarQueue::current() const { return m_state->current; }

std::size_t SnackBarQueue::waitingCount() const { return m_state->waiting.size(); }

const engine::ReplayStream<std::optional<SnackBarMessage>>& SnackBarQueue::shown() const {
    return m_state->shown;
}

} // namespace settings
