// The part of ConnectionLogController that follows the core's user-log stream.
#include "ConnectionLogController.h"

#include "HandlerNames.h"
#include "UserLogMessages.h"

#include "AppError.h"
#include "Clock.h"
#include "CoreController.h"
#include "Detach.h"
#include "Executor.h"
#include "Log.h"

#include <QScopeGuard>

#include <deque>

namespace logs {

// One subscription to the user log: its call, and the messages that wait their turn.
struct ConnectionLogController::Feed {
    explicit Feed(core_api::ServerStream<x::userlogger::UserLogMessage> call) : stream(std::move(call)) {}

    core_api::ServerStream<x::userlogger::UserLogMessage> stream;
    engine::Subscription messages;
    std::deque<x::userlogger::UserLogMessage> pending;
    bool draining = false;
    bool active = true;                  // false once forgotten: nothing of it reaches the log
    std::optional<std::optional<QString>> closed;  // the stream's end (with its error) behind pending
};

namespace {

bool needsHandlerName(const x::userlogger::UserLogMessage& message, bool showHandler) {
    return showHandler && message.message_case() == x::userlogger::UserLogMessage::kRouteMessage;
}

} // namespace

bool ConnectionLogController::wantsUserLog() const {
    return m_state.enabled && m_services.core.status() == core::YxStatus::connected;
}

QCoro::Task<> ConnectionLogController::subscribeUserLog() {
    if (m_feed || m_opening || !wantsUserLog()) co_return;
    m_opening = true;
    const std::weak_ptr<int> alive = m_alive;
    const std::uint64_t generation = m_feedGeneration;
    auto clearOpening = qScopeGuard([this, alive] {
        if (alive.lock()) m_opening = false;
    });
    QString failure;
    std::optional<core_api::ServerStream<x::userlogger::UserLogMessage>> call;
    try {
        call.emplace(co_await m_services.core.userLogStream());
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (!alive.lock()) co_return;
    if (!call) {
        engine::logError(QStringLiteral("log stream error: ") + failure);
        co_return;
    }
    if (generation != m_feedGeneration || !wantsUserLog()) {
        // Ended while it opened: the call goes with `call`; a later connect asks again.
        if (wantsUserLog()) add(UserLogSubscribeRequested{});
        co_return;
    }
    auto feed = std::make_shared<Feed>(std::move(*call));
    const std::weak_ptr<Feed> weak = feed;
    feed->messages = feed->stream.messages().subscribe(
        [this, weak](const x::userlogger::UserLogMessage& message) {
            if (const auto f = weak.lock()) onUserLogMessage(f, message);
        },
        [this, weak](const engine::AppError& error) {
            if (const auto f = weak.lock()) onFeedClosed(f, error.text());
        },
        [this, weak] {
            if (const auto f = weak.lock()) onFeedClosed(f, std::nullopt);
        });
    m_feed = std::move(feed);
}

void ConnectionLogController::endSubscription() {
    ++m_feedGeneration;
    if (auto ending = std::move(m_feed)) {
        ending->active = false;
        ending->pending.clear();
        ending->messages.reset();
        ending->stream.cancel();
        // The stream may be ending inside its own handler: let that call return first.
        engine::postToUi([ending] {});
    }
}

void ConnectionLogController::onUserLogMessage(const std::shared_ptr<Feed>& feed,
                                               const x::userlogger::UserLogMessage& message) {
    if (!feed->active) return;
    if (feed->draining || !feed->pending.empty() || needsHandlerName(message, m_state.showHandler)) {
        feed->pending.push_back(message);
        if (!feed->draining) engine::detach(drain(feed), QStringLiteral("userLogStream"));
        return;
    }
    QString failure;
    try {
        handleMessage(message, std::nullopt);
        return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    onFeedClosed(feed, failure);
}

void ConnectionLogController::onFeedClosed(const std::shared_ptr<Feed>& feed, std::optional<QString> error) {
    if (!feed->active || feed != m_feed) return;
    feed->closed = std::move(error);
    if (!feed->draining) finishFeed(feed);  // else the drain finishes it after what came before
}

void ConnectionLogController::finishFeed(const std::shared_ptr<Feed>& feed) {
    if (feed->closed && *feed->closed) engine::logError(QStringLiteral("log stream error: ") + **feed->closed);
    else engine::logDebug(QStringLiteral("log stream done"));
    if (feed == m_feed) endSubscription();
}

QCoro::Task<> ConnectionLogController::drain(std::shared_ptr<Feed> feed) {
    feed->draining = true;
    QString failure;
    while (feed->active && !feed->pending.empty()) {
        const x::userlogger::UserLogMessage message = std::move(feed->pending.front());
        feed->pending.pop_front();
        try {
            std::optional<QString> name;
            if (needsHandlerName(message, m_state.showHandler)) {
                name = co_await m_services.names.handlerName(QString::fromStdString(message.routemessage().tag()));
                if (!feed->active) co_return;  // forgotten meanwhile, perhaps with the controller
            }
            handleMessage(message, std::move(name));
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
            break;
        }
    }
    feed->draining = false;
    if (!feed->active) co_return;
    if (!failure.isEmpty()) feed->closed = std::optional<QString>(failure);
    if (feed->closed) finishFeed(feed);
}

void ConnectionLogController::handleMessage(const x::userlogger::UserLogMessage& message,
                                            std::optional<QString> handlerName) {
    ++m_handledMessages;
    using Case = x::userlogger::UserLogMessage::MessageCase;
    switch (message.message_case()) {
    case Case::kRouteMessage: {
        ConnectionLogEntry entry = routeEntry(message.routemessage(), m_services.clock.now());
        entry.handlerName = std::move(handlerName);
        if (const ConnectionLogItem* newest = m_view->last()) {
            const auto* previous = std::get_if<ConnectionLogEntry>(newest);
            if (previous && previous->dst == entry.dst && previous->tag == entry.tag) return;
        }
        appendLogItem(std::move(entry));
        return;
    }
    case Case::kSessionError: {
        const x::userlogger::SessionError& end = message.sessionerror();
        const int index = m_full->lastIndexWhere([sid = end.sid()](const ConnectionLogItem& item) {
            const auto* entry = std::get_if<ConnectionLogEntry>(&item);
            return entry && entry->sid == sid;
        });
        if (index < 0) return;
        m_full->set(index, withSessionEnd(std::get<ConnectionLogEntry>(*m_full->at(index)), end));
        if (m_state.filter.isOpen()) publish([](ConnectionLogState&) {});
        else applyLogFilter(m_state.filter);
        return;
    }
    case Case::kRejectMessage: appendLogItem(rejectEntry(message.rejectmessage())); return;
    case Case::kErrorMessage:
    case Case::MESSAGE_NOT_SET: return;
    }
}

} // namespace logs
