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
#include <iterator>
#include <vector>

namespace logs {

// One subscription to the user log: its call, and the messages that wait for their batch.
struct ConnectionLogController::Feed {
    // Takes over the opened call, so the stream lives exactly as long as the feed does.
    explicit Feed(core_api::ServerStream<x::userlogger::UserLogMessage> call) : stream(std::move(call)) {}

    core_api::ServerStream<x::userlogger::UserLogMessage> stream;
    engine::Subscription messages;
    std::deque<x::userlogger::UserLogMessage> pending;
    bool draining = false;
    bool active = true;                  // false once forgotten: nothing of it reaches the log
    // Unset while the stream runs, set but empty after a plain end, set with text after an error.
    std::optional<std::optional<QString>> closed;  // the stream's end (with its error) behind pending
};

namespace {

bool needsHandlerName(const x::userlogger::UserLogMessage& message, bool showHandler) {
    return showHandler && message.message_case() == x::userlogger::UserLogMessage::kRouteMessage;
}

} // namespace

// Asked both before and after the stream opens, as either condition can change during the wait.
bool ConnectionLogController::wantsUserLog() const {
    return m_state.enabled && m_services.core.status() == core::YxStatus::connected;
}

// Opens at most one stream at a time: a request that finds a feed or an opening in progress
// returns at once. The feed is stored only after the controller, the call and the subscription's
// generation have been checked again behind the wait.
QCoro::Task<> ConnectionLogController::subscribeUserLog() {
    if (m_feed || m_opening || !wantsUserLog()) co_return;
    m_opening = true;
    const std::weak_ptr<int> alive = m_alive;
    const std::uint64_t generation = m_feedGeneration;
    // Clears the flag on every way out, failures included; otherwise one failed opening would
    // block all later ones. A controller that is gone is left alone.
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
    // Say the generation was 3 when the opening began and a disconnect made it 4. Even if the core
    // is connected again, this call belongs to the old subscription. The connect's own request was
    // turned away while the opening ran, so it is repeated here, queued so that the guard has
    // cleared the flag by then.
    if (generation != m_feedGeneration || !wantsUserLog()) {
        // Ended while it opened: the call goes with `call`; a later connect asks again.
        if (wantsUserLog()) add(UserLogSubscribeRequested{});
        co_return;
    }
    auto feed = std::make_shared<Feed>(std::move(*call));
    // The feed owns the stream and the subscription that hold these callbacks; a strong pointer in
    // them would be a cycle and keep the feed alive for good.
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
    // Counted even when there is no feed, since an opening may be waiting and must learn that it
    // was overtaken.
    ++m_feedGeneration;
    if (auto ending = std::move(m_feed)) {
        // Set before the cancel, so that a callback the cancel sets off, or a drain that wakes
        // later, finds the feed forgotten. Messages still pending are dropped: they stay counted
        // as received and are never counted as handled.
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
    ++m_receivedMessages;
    feed->pending.push_back(message);
    // A QCoro task runs at once up to its first wait, so draining is already true when the next
    // message comes, and each feed has one drain at a time.
    if (!feed->draining) engine::detach(drain(feed), QStringLiteral("userLogStream"));
}

void ConnectionLogController::onFeedClosed(const std::shared_ptr<Feed>& feed, std::optional<QString> error) {
    if (!feed->active || feed != m_feed) return;
    feed->closed = std::move(error);
    if (!feed->draining) finishFeed(feed);  // else the drain finishes it after what came before
}

void ConnectionLogController::finishFeed(const std::shared_ptr<Feed>& feed) {
    if (feed->closed && *feed->closed) engine::logError(QStringLiteral("log stream error: ") + **feed->closed);
    else engine::logDebug(QStringLiteral("log stream done"));
    // Ends the subscription without asking for a new one.
    if (feed == m_feed) endSubscription();
}

// Starts with what is there and then takes, once a frame, what came meanwhile: at the stream's
// full rate a new state per message is what the log would spend its time on.
QCoro::Task<> ConnectionLogController::drain(std::shared_ptr<Feed> feed) {
    feed->draining = true;
    QString failure;
    // One message at 0 ms is handled at once; others at 3 and 9 ms wait for the sleep to end and
    // go together in the next round. The loop stops after a whole interval that brought nothing.
    while (feed->active && !feed->pending.empty()) {
        // The batch is taken out before any wait, because new messages are pushed to pending while
        // this coroutine sleeps or looks up names.
        std::vector<x::userlogger::UserLogMessage> batch(std::make_move_iterator(feed->pending.begin()),
                                                         std::make_move_iterator(feed->pending.end()));
        feed->pending.clear();
        try {
            std::vector<std::optional<QString>> names(batch.size());
            std::vector<std::size_t> named;
            std::vector<QString> tags;
            // Collects the tags to look up and where their messages stand. With route messages at
            // 0 and 2 of three, named is {0, 2} and found[1] goes to names[2], so the lookup must
            // answer in the order of the tags, one name for each.
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (!needsHandlerName(batch[i], m_state.showHandler)) continue;
                named.push_back(i);
                tags.push_back(QString::fromStdString(batch[i].routemessage().tag()));
            }
            if (!tags.empty()) {
                QCoro::Task<std::vector<QString>> lookup = m_services.names.handlerNames(std::move(tags));
                std::vector<QString> found = co_await std::move(lookup);
                if (!feed->active) co_return;  // forgotten meanwhile, perhaps with the controller
                for (std::size_t k = 0; k < named.size(); ++k) names[named[k]] = std::move(found[k]);
            }
            handleBatch(batch, std::move(names));
        } catch (const std::exception& e) {
            // A failed lookup ends the subscription, not just this batch: the text becomes the
            // feed's end below.
            failure = engine::errorText(e);
            break;
        }
        co_await m_services.clock.sleep(kBatchInterval);
        if (!feed->active) co_return;
    }
    // Cleared before the feed is finished; an end that came during the drain was only noted, and
    // is acted on here, behind the messages before it.
    feed->draining = false;
    if (!feed->active) co_return;
    if (!failure.isEmpty()) feed->closed = std::optional<QString>(failure);
    if (feed->closed) finishFeed(feed);
}

void ConnectionLogController::handleBatch(const std::vector<x::userlogger::UserLogMessage>& batch,
                                          std::vector<std::optional<QString>> handlerNames) {
    // One reading of the clock: the batch is handled at one moment.
    const QDateTime handledAt = m_services.clock.now();
    bool changed = false;
    // What was handled before a failure is shown all the same.
    const auto publishChanges = qScopeGuard([&] {
        if (changed) publish([](ConnectionLogState&) {});
    });
    // The call stands left of the || on purpose: the other way round, the first change would keep
    // the remaining messages from being handled.
    for (std::size_t i = 0; i < batch.size(); ++i)
        changed = handleMessage(batch[i], std::move(handlerNames[i]), handledAt) || changed;
}

bool ConnectionLogController::handleMessage(const x::userlogger::UserLogMessage& message,
                                            std::optional<QString> handlerName, const QDateTime& handledAt) {
    ++m_handledMessages;
    using Case = x::userlogger::UserLogMessage::MessageCase;
    switch (message.message_case()) {
    case Case::kRouteMessage: {
        ConnectionLogEntry entry = routeEntry(message.routemessage(), handledAt);
        entry.handlerName = std::move(handlerName);
        // Repeats in a row become one row: destinations a, a, b, a with one tag leave a, b, a. The
        // comparison is with the newest item of the view, and a skipped entry joins neither
        // buffer.
        if (const ConnectionLogItem* newest = m_view->last()) {
            const auto* previous = std::get_if<ConnectionLogEntry>(newest);
            if (previous && previous->dst == entry.dst && previous->tag == entry.tag) return false;
        }
        return appendLogItem(std::move(entry));
    }
    case Case::kSessionError: {
        const x::userlogger::SessionError& end = message.sessionerror();
        // Finds the last entry with this session's sid. An end whose entry is no longer in the
        // log, for example after a clear, changes nothing.
        const int index = m_full->lastIndexWhere([sid = end.sid()](const ConnectionLogItem& item) {
            const auto* entry = std::get_if<ConnectionLogEntry>(&item);
            return entry && entry->sid == sid;
        });
        if (index < 0) return false;
        m_full->set(index, withSessionEnd(std::get<ConnectionLogEntry>(*m_full->at(index)), end));
        // A filtered view holds copies, which the replacement above does not reach, and the ended
        // session may now pass or fail the filter differently.
        if (!m_state.filter.isOpen()) rebuildView(m_state.filter);
        return true;
    }
    case Case::kRejectMessage: return appendLogItem(rejectEntry(message.rejectmessage()));
    case Case::kErrorMessage:
    case Case::MESSAGE_NOT_SET: return false;
    }
    return false;
}

} // namespace logs
