/*
 * Throttles pushes to a stream: changed either sends at once or starts one sleeper for the rest of
 * the interval, and the pending flag absorbs further changes until it wakes. Both ways end in
 * Shared::send, which asks for the state only then. A send still waiting when the publisher goes
 * is dropped.
 */
#include "StatePublisher.h"

#include "Clock.h"
#include "Detach.h"

#include <optional>

namespace nodes {

struct StatePublisher::Shared {
    engine::ReplayStream<NodeListState>& stream;
    engine::Clock& clock;
    Source current;
    std::chrono::milliseconds interval;
    Sent sent;
    std::optional<std::chrono::milliseconds> lastSent{};
    bool pending = false;

    void send() {
        // Noted before the push, so a change that a listener reports from within it waits out the
        // interval instead of sending recursively.
        lastSent = clock.monotonic();
        stream.push(current());
        if (sent) sent();
    }

    // Holds only a weak reference: the publisher may go while this sleeps.
    static QCoro::Task<> sendLater(std::weak_ptr<Shared> weak, engine::Clock& clock, std::chrono::milliseconds wait) {
        co_await clock.sleep(wait);
        const auto shared = weak.lock();
        if (!shared) co_return;
        shared->pending = false;
        shared->send();
    }
};

StatePublisher::StatePublisher(engine::ReplayStream<NodeListState>& stream, engine::Clock& clock, Source current,
                               std::chrono::milliseconds interval, Sent sent)
    : m_shared(std::make_shared<Shared>(Shared{stream, clock, std::move(current), interval, std::move(sent)})) {}

StatePublisher::~StatePublisher() = default;

void StatePublisher::changed() {
    Shared& s = *m_shared;
    if (s.pending) return;  // the scheduled send takes the state of its moment
    const auto now = s.clock.monotonic();
    if (!s.lastSent || now - *s.lastSent >= s.interval) {
        s.send();
        return;
    }
    s.pending = true;
    // With an interval of 50 ms and a last send 20 ms ago, this sleeps 30 ms.
    engine::detach(Shared::sendLater(m_shared, s.clock, s.interval - (now - *s.lastSent)),
                   QStringLiteral("node list publication"));
}

bool StatePublisher::isPending() const { return m_shared->pending; }

} // namespace nodes
