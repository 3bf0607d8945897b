/*
 * Carries out the events that change which nodes and groups are stored. Updates and node deletes
 * change the table and publish first, then write; adds write first and then show the result.
 * Deletes sweep the core's references after the write, and most paths end by notifying the core.
 * Errors are not caught here: they leave through the task to guarded(), which reports them and,
 * for node changes, reads the shown nodes again. After a wait, members are used only once m_alive
 * has been tested.
 */
#include "NodeListControllerImpl.h"
#include "NodeTests.h"
#include "SelectorNames.h"

#include "CoreController.h"
#include "MessageHost.h"

#include "Detach.h"
#include "OutboundRepository.h"

#include <QSet>

namespace nodes {
namespace {

const QString kDefaultGroup = QStringLiteral("default");

} // namespace

// No view chosen counts as all nodes. A subscription's view gives false, and so does a group's
// unless it is the one named "default".
bool NodeListController::Impl::showsAllOrDefault() const {
    const auto& view = m_state.view;
    if (!view || std::holds_alternative<db::AllNodesSource>(*view)) return true;
    const auto* group = std::get_if<db::OutboundHandlerGroup>(&*view);
    return group && group->name == kDefaultGroup;
}

// The call starts at once and nobody waits for it, so its failure cannot fail the event; it is
// logged under a name such as "AddNode notifyHandlerChange".
void NodeListController::Impl::notifyCoreLater(const QString& event) {
    engine::detach(m_services.core.notifyHandlerChange(), event + QStringLiteral(" notifyHandlerChange"));
}

void NodeListController::Impl::updateCountryLater(const QString& event, QList<db::OutboundHandler> rows) {
    // Not part of the event: a caller that waits for the write should not wait for the lookups.
    engine::detach(m_tests->updateCountry(std::move(rows)), event + QStringLiteral(" updateCountry"));
}

QCoro::Task<> NodeListController::Impl::addNode(db::OutboundHandler row) {
    const std::weak_ptr<int> alive = m_alive;
    // The given row has no id yet, so everything after this uses the row the repository returns.
    auto stored = co_await m_services.repository.addHandlerToDefaultGroup(std::move(row));
    if (alive.expired()) co_return;
    // A new node joins "default": any other view would show it where it does not belong.
    if (showsAllOrDefault()) {
        m_state.rows.push_back(makeNodeRow(stored));
        resort();
        publish();
    } else {
        co_await reloadShown();
        if (alive.expired()) co_return;
    }
    notifyCoreLater(QStringLiteral("AddNode"));
    updateCountryLater(QStringLiteral("AddNode"), {stored});
}

QCoro::Task<> NodeListController::Impl::addNodes(QList<db::OutboundHandler> rows, QString group, bool showGroup) {
    // Nothing to store: no empty group either.
    if (rows.isEmpty()) co_return;
    const std::weak_ptr<int> alive = m_alive;
    // A copy, not a reference, because the view can change during the write. If group A was shown
    // before and the user has moved to B by the end, the two differ and B stays.
    const std::optional<NodeView> shownBefore = m_state.view;
    co_await m_services.repository.addHandlersToGroup(std::move(rows), group);
    if (alive.expired()) co_return;
    // Unless the user chose another view meanwhile.
    if (showGroup && m_state.view == shownBefore) {
        m_state.view = db::OutboundHandlerGroup{group};
        publish();
    }
    co_await reloadShown();
    if (alive.expired()) co_return;
    notifyCoreLater(QStringLiteral("AddNodes"));
    // The rows were moved into the write, so those to look up are read back by filter. This can
    // also bring in matching nodes from earlier adds.
    const db::HandlerFilter untested{.countryCode = QStringLiteral(""), .ok = 0};
    auto lookups = co_await m_services.repository.getHandlers(untested);
    if (alive.expired()) co_return;
    updateCountryLater(QStringLiteral("AddNodes"), std::move(lookups));
}

// Shows the new row before it is stored; if the write fails, the reload in guarded() brings the
// stored one back. A row outside the shown table is still written.
QCoro::Task<> NodeListController::Impl::updateNode(db::OutboundHandler row) {
    const auto at = indexOfRow(row.id);
    if (at >= 0) {
        // The configuration may have changed, so the protocol text is made anew.
        m_state.rows[at] = makeNodeRow(withMarks(row));
        resort();
        publish();
    }
    const std::weak_ptr<int> alive = m_alive;
    co_await m_services.repository.replaceHandler(row);
    if (alive.expired()) co_return;
    notifyCoreLater(QStringLiteral("UpdateNode"));
    updateCountryLater(QStringLiteral("UpdateNode"), {row});
}

// Speaks up only when this delete took the last selected node. With nothing selected beforehand it
// returns without a query, so the user is not told of a state that is not new.
QCoro::Task<> NodeListController::Impl::tellIfSelectionEmptied(bool hadSelection) {
    if (!hadSelection) co_return;
    const std::weak_ptr<int> alive = m_alive;
    const bool anyLeft = co_await anyNodeSelected();
    if (!alive.expired() && !anyLeft) tellNoNodeSelected();
}

QCoro::Task<> NodeListController::Impl::deleteNodes(std::vector<std::int64_t> ids) {
    // Built before ids is moved into the delete below.
    const QSet<std::int64_t> gone(ids.begin(), ids.end());
    // Gone from the table at once, in one publication; a failed write reloads them.
    m_state.rows.removeIf([&](const NodeRowPtr& row) { return gone.contains(row->id()); });
    forgetMarksOf(gone);
    publish();
    const std::weak_ptr<int> alive = m_alive;
    core::CoreController& core = m_services.core;  // outlives the list, as the repository does
    auto& repository = m_services.repository;
    // The delete goes on when the list goes meanwhile: the user asked for it.
    const bool hadSelection = co_await anyNodeSelected();
    // From the first wait to the test of alive, the code works through the local references, since
    // m_services may be gone with the list. The selection has to be asked for before this write,
    // as afterwards the deleted nodes can no longer be found. The sweep follows the write with no
    // test between them, so both run even without the list.
    co_await repository.deleteHandlers(std::move(ids));
    co_await core.sweepReferences();
    if (alive.expired()) co_return;
    co_await tellIfSelectionEmptied(hadSelection);
    if (alive.expired()) co_return;
    notifyCoreLater(QStringLiteral("DeleteNodes"));
}

// Looks at the rows of the shown table, not at nodes outside it. With rows whose ok is -1, 0 and
// 1, the first is deleted, the other two are kept, and the message reports 1.
QCoro::Task<> NodeListController::Impl::deleteUnusableNodes() {
    // Only nodes known to fail: untested and rechecked-usable nodes stay.
    std::vector<std::int64_t> unusable;
    NodeRows kept;
    for (const auto& row : m_state.rows) {
        if (row->handler.ok < 0)
            unusable.push_back(row->id());
        else
            kept.push_back(row);
    }
    // Counted now because the vector is moved into the delete before the message is shown.
    const auto deleted = static_cast<qint64>(unusable.size());
    // Holds this, so after a wait it may be called only behind a test of alive.
    const auto tell = [this, deleted] {
        if (const auto texts = m_services.messages.localizations())
            m_services.messages.showSnackBar(texts->unusableNodesDeleted(deleted), kNodeMessageDuration);
    };
    // Nothing to delete still gets an answer, with a count of 0, but no publication and no write.
    if (unusable.empty()) {
        tell();
        co_return;
    }
    m_state.rows = std::move(kept);
    forgetMarksOf(QSet<std::int64_t>(unusable.begin(), unusable.end()));
    publish();
    const std::weak_ptr<int> alive = m_alive;
    core::CoreController& core = m_services.core;
    auto& repository = m_services.repository;
    const bool hadSelection = co_await anyNodeSelected();
    co_await repository.deleteHandlers(std::move(unusable));
    co_await core.sweepReferences();
    if (alive.expired()) co_return;
    // Reached after both the delete and the sweep succeeded; a failure of either skips it, and the
    // user gets the failure message instead.
    tell();
    co_await tellIfSelectionEmptied(hadSelection);
    if (alive.expired()) co_return;
    notifyCoreLater(QStringLiteral("DeleteUnusableNodes"));
}

QCoro::Task<> NodeListController::Impl::addNodeGroup(QString name) {
    // The view list follows through the group watch.
    co_await m_services.repository.addHandlerGroup(std::move(name));
}

QCoro::Task<> NodeListController::Impl::deleteNodeGroup(db::OutboundHandlerGroup group) {
    const std::weak_ptr<int> alive = m_alive;
    core::CoreController& core = m_services.core;
    co_await m_services.repository.deleteHandlerGroup(group.name);
    co_await core.sweepReferences();
    if (alive.expired()) co_return;
    // Read after the waits, so what counts is the view shown now, not the one shown when the
    // delete began. If it is the deleted group, the list falls back to no chosen view and is read
    // again.
    const auto& view = m_state.view;
    const auto* shown = view ? std::get_if<db::OutboundHandlerGroup>(&*view) : nullptr;
    if (!shown || shown->name != group.name) co_return;
    m_state.view.reset();
    publish();
    co_await reloadShown();
}

// Takes the marked rows in table order. The repository answers with how many it added, and the
// message gives that and the rest: 5 checked with 3 added is reported as 3 and 2.
QCoro::Task<> NodeListController::Impl::addCheckedNodesToGroup(QString group) {
    std::vector<std::int64_t> ids;
    for (const auto& row : m_state.rows)
        if (m_state.checked.contains(row->id())) ids.push_back(row->id());
    const auto checked = static_cast<qint64>(ids.size());
    const std::weak_ptr<int> alive = m_alive;
    const auto added = co_await m_services.repository.addHandlerIdsToGroup(group, std::move(ids));
    if (alive.expired()) co_return;
    if (const auto texts = m_services.messages.localizations()) {
        const QString name = selectorDisplayName(group, texts->language());
        m_services.messages.showSnackBar(texts->nodesAddedToGroup(added, checked - added, name),
                                         kNodeMessageDuration);
    }
}

QCoro::Task<> NodeListController::Impl::deleteSubscriptionNodes(db::SubscriptionInfo subscription) {
    const auto& view = m_state.view;
    const auto* shown = view ? std::get_if<db::SubscriptionInfo>(&*view) : nullptr;
    // The view is left before the delete, so the list does not go on pointing at a subscription
    // that is being removed. The pointer shown refers into m_state.view and must not be used after
    // the reset.
    if (shown && shown->id == subscription.id) {
        m_state.view.reset();
        publish();
    }
    const std::weak_ptr<int> alive = m_alive;
    core::CoreController& core = m_services.core;
    auto& repository = m_services.repository;
    const bool hadSelection = co_await anyNodeSelected();
    co_await repository.deleteSubscriptionWithHandlers(subscription.id);
    co_await core.sweepReferences();
    if (alive.expired()) co_return;
    co_await tellIfSelectionEmptied(hadSelection);
    if (alive.expired()) co_return;
    notifyCoreLater(QStringLiteral("DeleteSubscriptionNodes"));
    // The table itself was not edited above, so the deleted rows leave it with this reload.
    co_await reloadShown();
}

} // namespace nodes
