#pragma once

#include "AppError.h"
#include "SharedPromise.h"
#include "Stream.h"
#include "Subscription.h"

#include <QCoroTask>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace nodes {

// Reads a stream one value at a time, so that each value can be handled to its end (with its
// own waits) before the next: values that come meanwhile are kept in order. UI thread only.
template <typename T>
class StreamQueue {
public:
    explicit StreamQueue(const engine::Stream<T>& stream) : m_state(std::make_shared<State>()) {
        std::weak_ptr<State> weak = m_state;
        m_subscription = stream.subscribe(
            [weak](const T& value) {
                if (const auto state = weak.lock()) {
                    state->values.push_back(value);
                    state->wake();
                }
            },
            [weak](const engine::AppError& error) {
                if (const auto state = weak.lock()) {
                    state->error = error;
                    state->ended = true;
                    state->wake();
                }
            },
            [weak] {
                if (const auto state = weak.lock()) {
                    state->ended = true;
                    state->wake();
                }
            });
    }

    // The next value; none once the stream has ended; throws the stream's error.
    QCoro::Task<std::optional<T>> next() {
        const std::shared_ptr<State> state = m_state;
        while (state->values.empty() && !state->ended) {
            state->signal = std::make_shared<engine::SharedPromise<void>>();
            const auto signal = state->signal;
            co_await signal->wait();
        }
        if (!state->values.empty()) {
            std::optional<T> value(std::move(state->values.front()));
            state->values.pop_front();
            co_return value;
        }
        if (state->error) throw *state->error;
        co_return std::nullopt;
    }

private:
    struct State {
        std::deque<T> values;
        std::optional<engine::AppError> error;
        bool ended = false;
        std::shared_ptr<engine::SharedPromise<void>> signal;

        void wake() {
            if (const auto waiting = std::exchange(signal, nullptr)) waiting->setValue();
        }
    };

    std::shared_ptr<State> m_state;
    engine::Subscription m_subscription;
};

} // namespace nodes
