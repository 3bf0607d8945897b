#pragma once

#include "Stream.h"
#include "Subscription.h"

#include <functional>

namespace core_api {

// An open server-streaming call. Its messages, and then its end or its error, arrive on the UI
// thread through messages(); subscribe before control returns to the event loop. cancel() and
// the destructor cancel the call; a cancelled stream ends without an error.
template <typename T>
class ServerStream {
public:
    ServerStream(engine::Stream<T> messages, std::function<void()> cancel)
        : m_messages(std::move(messages)), m_call(std::move(cancel)) {}

    const engine::Stream<T>& messages() const { return m_messages; }
    void cancel() { m_call.reset(); }

private:
    engine::Stream<T> m_messages;
    engine::Subscription m_call;  // cancels the call when it ends
};

} // namespace core_api
