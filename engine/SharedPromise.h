#pragma once

#include "AppError.h"
#include "Executor.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// A one-shot result that many coroutines can wait for (ready signals). Used on the UI thread.
// Waiters resume in the order they started waiting, queued on the UI loop, each with a copy of
// the value or the error. A promise destroyed unfulfilled fails its waiters.
template <typename T = void>
class SharedPromise {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    SharedPromise() : m_state(std::make_shared<State>()) {}
    ~SharedPromise() {
        if (!isReady()) setError(AppError(QStringLiteral("The operation was abandoned")));
    }
    SharedPromise(const SharedPromise&) = delete;
    SharedPromise& operator=(const SharedPromise&) = delete;

    bool isReady() const { return m_state->value.has_value() || m_state->error.has_value(); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void setValue(U value) {
        if (isReady()) return;
        m_state->value.emplace(std::move(value));
        resumeAll();
    }

    void setValue()
        requires std::is_void_v<T>
    {
        if (isReady()) return;
        m_state->value.emplace();
        resumeAll();
    }

    void setError(AppError error) {
        if (isReady()) return;
        m_state->error.emplace(std::move(error));
        resumeAll();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<typename SharedPromise::State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept {
            return m_state->value.has_value() || m_state->error.has_value();
        }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
        T await_resume() const {
            if (m_state->error) throw *m_state->error;
            if constexpr (!std::is_void_v<T>) return *m_state->value;
        }

    private:
        std::shared_ptr<typename SharedPromise::State> m_state;
    };

    // co_await promise.wait()
    Awaiter wait() const { return Awaiter(m_state); }

private:
    struct State {
        std::optional<Value> value;
        std::optional<AppError> error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    void resumeAll() {
        auto waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        // One queued call keeps the order and keeps the state alive until the last waiter ran.
        postToUi([waiters = std::move(waiters), state = m_state] {
            for (auto handle : waiters) handle.resume();
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace engine
