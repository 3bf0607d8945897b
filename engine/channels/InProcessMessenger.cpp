/*
 * Delivers messages to the handler registered under their channel's name. send() suspends until a
 * task posted to the UI loop resumes it, then finds the handler and awaits its reply.
 */
#include "channels/InProcessMessenger.h"

#include "Executor.h"
#include "Log.h"

#include <coroutine>

namespace engine::channels {
namespace {

struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        postToUi([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<BinaryMessenger::Message> InProcessMessenger::send(QString channel, Message message) {
    co_await NextTurn{};
    // Looked up only after the turn, so a handler set or removed between the call and its delivery
    // counts.
    const auto found = m_handlers.find(channel);
    if (found == m_handlers.end()) co_return std::nullopt;
    // The copy keeps the handler alive while it runs, even if it is replaced meanwhile.
    const std::shared_ptr<Handler> handler = found->second;
    try {
        co_return co_await (*handler)(std::move(message));
    } catch (const std::exception& e) {
        logError(QStringLiteral("handler of channel ") + channel + QStringLiteral(" failed"), e);
    }
    co_return std::nullopt;
}

// Setting a handler makes a new shared object instead of overwriting the old one, which a send()
// in flight may still be running.
void InProcessMessenger::setMessageHandler(const QString& channel, Handler handler) {
    if (handler)
        m_handlers[channel] = std::make_shared<Handler>(std::move(handler));
    else
        m_handlers.erase(channel);
}

} // namespace engine::channels
