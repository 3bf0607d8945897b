#pragma once

#include "AppError.h"
#include "Executor.h"
#include "Subscription.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

// A broadcast stream of values. Values, an error or the end may be pushed from any thread; each
// subscriber receives them on the UI thread, queued and in the order pushed. Copies of a Stream
// share one set of subscribers. After a Subscription ends, nothing more reaches its handlers,
// even what was already queued. An error or the end closes the stream for everyone.
template <typename T>
class Stream {
public:
    using ValueHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const AppError&)>;
    using DoneHandler = std::function<void()>;

    Stream() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] Subscription subscribe(ValueHandler onValue, ErrorHandler onError = {},
                                         DoneHandler onDone = {}) const {
        auto subscriber = std::make_shared<Subscriber>();
        subscriber->onValue = std::move(onValue);
        subscriber->onError = std::move(onError);
        subscriber->onDone = std::move(onDone);
        std::uint64_t id = 0;
        {
            std::lock_guard lock(m_state->mutex);
            id = ++m_state->nextId;
            m_state->subscribers.emplace(id, subscriber);
            if (m_state->replay && m_state->latest) deliverValue({subscriber}, m_state->latest);
            if (m_state->closed) deliverClosed({subscriber});
        }
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id, subscriber] {
            subscriber->alive = false;
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->subscribers.erase(id);
            }
        });
    }

    void push(T value) const {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed) return;
        auto shared = std::make_shared<const T>(std::move(value));
        if (m_state->replay) m_state->latest = shared;
        deliverValue(snapshot(), shared);
    }

    void fail(AppError error) const {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed) return;
        m_state->closed = true;
        m_state->error = std::move(error);
        deliverClosed(snapshot());
    }

    void close() const {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed) return;
        m_state->closed = true;
        deliverClosed(snapshot());
    }

    bool isClosed() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->closed;
    }

    std::size_t subscriberCount() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->subscribers.size();
    }

protected:
    explicit Stream(bool replay) : Stream() { m_state->replay = replay; }

    std::optional<T> latestValue() const {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->latest) return std::nullopt;
        return *m_state->latest;
    }

private:
    struct Subscriber {
        std::atomic<bool> alive{true};
        ValueHandler onValue;
        ErrorHandler onError;
        DoneHandler onDone;
    };
    using Targets = std::vector<std::shared_ptr<Subscriber>>;

    struct State {
        std::mutex mutex;
        std::uint64_t nextId = 0;
        std::map<std::uint64_t, std::shared_ptr<Subscriber>> subscribers;
        bool closed = false;
        bool replay = false;
        std::shared_ptr<const T> latest;
        std::optional<AppError> error;
    };

    Targets snapshot() const {
        Targets out;
        out.reserve(m_state->subscribers.size());
        for (const auto& entry : m_state->subscribers) out.push_back(entry.second);
        return out;
    }

    static void deliverValue(Targets targets, std::shared_ptr<const T> value) {
        postToUi([targets = std::move(targets), value = std::move(value)] {
            for (const auto& s : targets)
                if (s->alive && s->onValue) s->onValue(*value);
        });
    }

    void deliverClosed(Targets targets) const {
        std::optional<AppError> error = m_state->error;
        postToUi([targets = std::move(targets), error] {
            for (const auto& s : targets) {
                if (!s->alive.exchange(false)) continue;
                if (error) {
                    if (s->onError) s->onError(*error);
                } else if (s->onDone) {
                    s->onDone();
                }
            }
        });
    }

    std::shared_ptr<State> m_state;
};

// A stream that hands each new subscriber the latest value first, for status streams.
template <typename T>
class ReplayStream final : public Stream<T> {
public:
    ReplayStream() : Stream<T>(true) {}
    explicit ReplayStream(T initial) : Stream<T>(true) { this->push(std::move(initial)); }

    std::optional<T> latest() const { return this->latestValue(); }
};

} // namespace engine
