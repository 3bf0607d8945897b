#pragma once

#include "NodeListState.h"

#include "Stream.h"

#include <chrono>
#include <functional>
#include <memory>

namespace engine {
class Clock;
}

namespace nodes {

// Hands the node list's states to its stream at most once per interval: the first change after
// a quiet interval goes out at once, later ones wait for the interval's end, when the state of
// that moment goes out. So a burst of test answers costs the listeners a few publications, and
// the last state always reaches them. UI thread only.
class StatePublisher {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{50};
    // Asked for the state when it goes out, so work for it (a sort) is done once per publication.
    using Source = std::function<NodeListState()>;

    // Told after each state has reached the listeners.
    using Sent = std::function<void()>;

    StatePublisher(engine::ReplayStream<NodeListState>& stream, engine::Clock& clock, Source current,
                   std::chrono::milliseconds interval = kDefaultInterval, Sent sent = {});
    ~StatePublisher();
    StatePublisher(const StatePublisher&) = delete;
    StatePublisher& operator=(const StatePublisher&) = delete;

    // The state changed.
    void changed();
    bool isPending() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace nodes
