/*
 * Holds a cancel callback and runs it at most once: reset(), which the destructor and move
 * assignment also call, empties the member before the call, so a nested reset() finds nothing to
 * run.
 */
#include "Subscription.h"

#include <utility>

namespace engine {

Subscription::Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}

Subscription::~Subscription() { reset(); }

Subscription::Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_cancel = std::exchange(other.m_cancel, {});
    }
    return *this;
}

void Subscription::reset() {
    if (auto cancel = std::exchange(m_cancel, {})) cancel();
}

} // namespace engine
