/*
 * Turns subscription events into repository writes and update requests. run picks the handler; add
 * and edit clean the link and pass their write to storeThenUpdate, which goes on to updateMarked
 * only if the write succeeded, while a refresh goes there directly. The setters copy m_state
 * afresh, alter one field, store the copy and push it, so events that overlap at their waits keep
 * each other's marks. The coroutines use members after their waits, so the controller must outlive
 * the events it runs.
 */
#include "SubscriptionController.h"

#include "AppError.h"
#include "Companions.h"
#include "Detach.h"
#include "Log.h"
#include "MessageHost.h"
#include "OutboundRepository.h"
#include "SqlError.h"
#include "SubscriptionLink.h"
#include "SubscriptionUpdater.h"

namespace nodes {

SubscriptionController::SubscriptionController(db::OutboundRepository& repository,
                                               SubscriptionUpdater& updater,
                                               core::MessageHost& messages)
    : m_repository(repository), m_updater(updater), m_messages(messages) {
    // The updater's count covers updates it starts itself, not just those asked for here.
    // m_updatesOfAll is the last member declared, so it is destroyed before the state and the
    // stream its callback uses.
    m_updatesOfAll = m_updater.updatesOfAllRunning().subscribe([this](int running) {
        SubscriptionControllerState next = m_state;
        next.isAnyUpdatingAll = running > 0;
        // A count going from 2 to 1 leaves the flag true, so nothing is pushed.
        if (next == m_state) return;
        m_state = next;
        m_states.push(std::move(next));
    });
}

void SubscriptionController::handle(SubscriptionEvent event) {
    engine::detach(run(std::move(event)), QStringLiteral("SubscriptionEvent"));
}

QCoro::Task<> SubscriptionController::run(SubscriptionEvent event) {
    // The event is a by-value parameter and lives in the coroutine, so these pointers stay valid
    // while the handler waits.
    if (auto* added = std::get_if<AddSubscription>(&event)) co_await add(std::move(*added));
    else if (auto* edited = std::get_if<EditSubscription>(&event)) co_await edit(std::move(*edited));
    else if (auto* refreshed = std::get_if<RefreshSubscription>(&event))
        co_await refresh(refreshed->subscription.id);
    else co_await refreshAll();
}

QCoro::Task<> SubscriptionController::add(AddSubscription event) {
    // Deep links reach here without the form: only an http(s) link is ever fetched.
    const std::optional<QString> link = cleanSubscriptionLink(event.url);
    if (!link) {
        showInvalidLink();
        co_return;
    }
    db::SubscriptionsCompanion row = db::SubscriptionsCompanion::insert(event.name, *link, 0, 0);
    row.website = QString();
    row.description = QString();
    // The write's task is awaited inside storeThenUpdate, so that an error it carries is caught
    // and worded there.
    co_await storeThenUpdate(m_repository.insertSubscription(std::move(row)), WriteKind::add);
}

QCoro::Task<> SubscriptionController::edit(EditSubscription event) {
    const std::optional<QString> link = cleanSubscriptionLink(event.link);
    if (!link) {
        showInvalidLink();
        co_return;
    }
    // The update follows each stored edit, even one that changed only the name.
    co_await storeThenUpdate(m_repository.editSubscription(event.id, *link, event.name), WriteKind::edit);
}

// The write decides: a stored row is updated at once, a failed one says why and is not fetched.
QCoro::Task<> SubscriptionController::storeThenUpdate(QCoro::Task<db::Subscription> write, WriteKind kind) {
    // Stays empty unless the write succeeded, so it also tells success from failure below,
    // whatever the error text holds.
    std::optional<std::int64_t> id;
    QString error;
    bool duplicate = false;
    try {
        id = (co_await std::move(write)).id;
    } catch (const engine::AppError& failure) {
        duplicate = db::isDuplicateKey(failure);
        error = failure.text();
    }
    if (!id) {
        // A duplicate gets its own message and, unlike other write failures, is not passed to
        // reportError.
        if (duplicate) showDuplicate();
        else showWriteFailure(kind, error);
        co_return;
    }
    co_await updateMarked(*id);
}

void SubscriptionController::showInvalidLink() {
    // Without localizations nothing is shown, and the event still ends here.
    if (const auto texts = m_messages.localizations()) m_messages.showSnackBar(invalidSubscriptionAddressText(*texts));
}

QCoro::Task<> SubscriptionController::refresh(std::int64_t id) { co_await updateMarked(id); }

QCoro::Task<> SubscriptionController::refreshAll() {
    // Marks only a refresh asked for here; isAnyUpdatingAll follows the updater's own count
    // separately.
    setUpdatingAll(true);
    std::optional<QString> error;
    try {
        co_await m_updater.updateAllSubscriptions();
    } catch (const engine::AppError& failure) {
        error = failure.text();
    }
    // Cleared on success and failure alike, and before the message, so the state no longer shows
    // an update when the failure appears.
    setUpdatingAll(false);
    if (error) showFailure(*error);
}

QCoro::Task<> SubscriptionController::updateMarked(std::int64_t id) {
    // The mark goes up before the request and comes down after the catch, so a failed update does
    // not leave its id in updatingIds.
    setUpdating(id, true);
    std::optional<QString> error;
    try {
        co_await m_updater.updateOneSubscription(id);
    } catch (const engine::AppError& failure) {
        error = failure.text();
    }
    setUpdating(id, false);
    if (error) showFailure(*error);
}

void SubscriptionController::setUpdating(std::int64_t id, bool updating) {
    // The copy must be taken now, not before a wait: with 3 and 5 updating, the end of 3 pushes a
    // set that still holds 5.
    SubscriptionControllerState next = m_state;
    if (updating) next.updatingIds.insert(id);
    else next.updatingIds.remove(id);
    m_state = next;
    // Pushes even if the set did not change, unlike the callback in the constructor.
    m_states.push(std::move(next));
}

void SubscriptionController::setUpdatingAll(bool updating) {
    SubscriptionControllerState next = m_state;
    next.isUpdatingAll = updating;
    m_state = next;
    m_states.push(std::move(next));
}

void SubscriptionController::showFailure(const QString& error) {
    // The report carries the English lead whatever the language; the message gets both leads, with
    // the same error text.
    engine::reportError(QStringLiteral("Failed to update subscription"), error);
    m_messages.showFailure(QStringLiteral("订阅更新失败"), QStringLiteral("Failed to update subscription"), error);
}

// Nothing was fetched: the lead names the write that failed.
void SubscriptionController::showWriteFailure(WriteKind kind, const QString& error) {
    // The kind changes only the wording; the English lead serves both the report and the message.
    const bool add = kind == WriteKind::add;
    const QString en = add ? QStringLiteral("Failed to add subscription") : QStringLiteral("Failed to save subscription");
    engine::reportError(en, error);
    m_messages.showFailure(add ? QStringLiteral("添加订阅失败") : QStringLiteral("保存订阅失败"), en, error);
}

void SubscriptionController::showDuplicate() {
    m_messages.showLocalized(
        QStringLiteral("添加订阅失败，此订阅已存在"),
        QStringLiteral("Failed to add subscription, there is an existing subscription with the same link"));
}

} // namespace nodes
