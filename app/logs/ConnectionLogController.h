#pragma once

#include "ConnectionLogEvents.h"
#include "ConnectionLogState.h"

#include "Stream.h"
#include "Subscription.h"
#include "YxStatus.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Clock;
}

namespace settings {
class SettingsStore;
}

namespace core {
class CoreController;
}

namespace x::userlogger {
class UserLogMessage;
}

namespace logs {

class HandlerNames;

struct ConnectionLogServices {
    settings::SettingsStore& settings;
    core::CoreController& core;
    HandlerNames& names;
    engine::Clock& clock;
};

// The connection log: the core's user-log stream and its status changes as log items, in
// memory only. Made once at start and kept for the program's life, so the log records whether
// its page is shown or not. The user log is followed while the core is connected and the log
// is on; its messages are handled in arrival order, while the page's events go on being handled:
// a message that finds the log idle at once, the ones that come after it in batches at most
// once a frame, each batch one new state. UI thread only.
class ConnectionLogController {
public:
    static constexpr std::chrono::milliseconds kSearchDebounce{500};
    static constexpr std::chrono::milliseconds kBatchInterval{16};

    explicit ConnectionLogController(ConnectionLogServices services);
    ~ConnectionLogController();
    ConnectionLogController(const ConnectionLogController&) = delete;
    ConnectionLogController& operator=(const ConnectionLogController&) = delete;

    // Queued: handled on the UI loop after what is already there.
    void add(ConnectionLogEvent event);

    const ConnectionLogState& state() const { return m_state; }
    // A new listener gets the current state first; every state after it is a new one.
    const engine::ReplayStream<ConnectionLogState>& states() const { return m_states; }

    QCoro::Task<QString> getHandlerName(QString tag);
    // User-log messages taken from the stream so far, ignored kinds included, and of those the
    // ones handled: the rest wait for their batch.
    std::uint64_t receivedMessages() const { return m_receivedMessages; }
    std::uint64_t handledMessages() const { return m_handledMessages; }

private:
    struct Feed;

    void handle(const ConnectionLogEvent& event);
    void publish(const std::function<void(ConnectionLogState&)>& change);
    void applyLogFilter(ConnectionLogFilter filter);
    void rebuildView(const ConnectionLogFilter& filter);
    // True when the item joined the view.
    bool appendLogItem(ConnectionLogItem item);
    void onCoreStatus(core::YxStatus status);
    void onLogEnabledChanged(bool enabled);
    QCoro::Task<> applySearchLater(std::uint64_t ticket, QString text);

    // The user-log stream.
    bool wantsUserLog() const;
    QCoro::Task<> subscribeUserLog();
    void endSubscription();
    void onUserLogMessage(const std::shared_ptr<Feed>& feed, const x::userlogger::UserLogMessage& message);
    void onFeedClosed(const std::shared_ptr<Feed>& feed, std::optional<QString> error);
    QCoro::Task<> drain(std::shared_ptr<Feed> feed);
    void handleBatch(const std::vector<x::userlogger::UserLogMessage>& batch,
                     std::vector<std::optional<QString>> handlerNames);
    // True when the view changed.
    bool handleMessage(const x::userlogger::UserLogMessage& message, std::optional<QString> handlerName,
                       const QDateTime& handledAt);
    void finishFeed(const std::shared_ptr<Feed>& feed);

    ConnectionLogServices m_services;
    std::shared_ptr<LogRingBuffer> m_full;
    std::shared_ptr<LogRingBuffer> m_view;  // m_full itself while the filter is open
    ConnectionLogState m_state;
    engine::ReplayStream<ConnectionLogState> m_states;
    engine::Subscription m_statusSubscription;
    std::shared_ptr<Feed> m_feed;
    bool m_opening = false;
    // Counts the ends of subscriptions, so an opening that an end overtook is dropped.
    std::uint64_t m_feedGeneration = 0;
    std::uint64_t m_searchTicket = 0;
    std::uint64_t m_receivedMessages = 0;
    std::uint64_t m_handledMessages = 0;
    // Work that resumes after a wait checks this first: the controller may be gone by then.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace logs
