#pragma once

#include "NodeSource.h"
#include "Stream.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <cstdint>
#include <variant>

namespace core {
class MessageHost;
}
namespace db {
class OutboundRepository;
struct Subscription;
}

namespace nodes {

class SubscriptionUpdater;

struct SubscriptionControllerState {
    bool isUpdatingAll = false;               // a RefreshAllSubscriptions of ours runs
    QSet<std::int64_t> updatingIds;           // single updates of ours that have not ended
    bool isAnyUpdatingAll = false;            // an update of all runs, ours or the timer's
    bool operator==(const SubscriptionControllerState&) const = default;
};

struct AddSubscription { QString name; QString url; };
struct EditSubscription { std::int64_t id = 0; QString name; QString link; };
struct RefreshSubscription { db::SubscriptionInfo subscription; };
struct RefreshAllSubscriptions {};
using SubscriptionEvent =
    std::variant<AddSubscription, EditSubscription, RefreshSubscription, RefreshAllSubscriptions>;

// Stores subscriptions and has them updated; events run side by side, each state a copy of the
// latest with one field changed. A failed add or update is shown and reported. UI thread only.
class SubscriptionController {
public:
    SubscriptionController(db::OutboundRepository& repository, SubscriptionUpdater& updater,
                           core::MessageHost& messages);
    SubscriptionController(const SubscriptionController&) = delete;
    SubscriptionController& operator=(const SubscriptionController&) = delete;

    // Runs the event without waiting for it.
    void handle(SubscriptionEvent event);
    // Runs the event to its end; failures are shown and reported here, never thrown.
    QCoro::Task<> run(SubscriptionEvent event);

    const SubscriptionControllerState& state() const { return m_state; }
    engine::ReplayStream<SubscriptionControllerState>& states() { return m_states; }

private:
    QCoro::Task<> add(AddSubscription event);
    QCoro::Task<> edit(EditSubscription event);
    enum class WriteKind { add, edit };
    QCoro::Task<> storeThenUpdate(QCoro::Task<db::Subscription> write, WriteKind kind);
    void showInvalidLink();
    QCoro::Task<> refresh(std::int64_t id);
    QCoro::Task<> refreshAll();
    QCoro::Task<> updateMarked(std::int64_t id);
    void setUpdating(std::int64_t id, bool updating);
    void setUpdatingAll(bool updating);
    void showFailure(const QString& error);
    void showWriteFailure(WriteKind kind, const QString& error);
    void showDuplicate();

    db::OutboundRepository& m_repository;
    SubscriptionUpdater& m_updater;
    core::MessageHost& m_messages;
    SubscriptionControllerState m_state;
    engine::ReplayStream<SubscriptionControllerState> m_states{SubscriptionControllerState{}};
    engine::Subscription m_updatesOfAll;
};

} // namespace nodes
