#pragma once

// The node list's insides, shared by NodeListController.cpp (loading, views, sort, columns, the
// core's notices), NodeListDispatch.cpp (events and their failures), NodeListEdits.cpp (adds,
// updates, deletes, groups) and NodeListSelection.cpp (selection and check marks). Not for
// other users.

#include "NodeListController.h"
#include "NodeTestHost.h"
#include "StatePublisher.h"

#include "BackgroundRelease.h"
#include "Subscription.h"

#include "x/clientgrpc/clientgrpc.pb.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nodes {

class NodeTests;

// How long the node list's messages stay.
inline constexpr std::chrono::milliseconds kNodeMessageDuration{4000};

// A message in both languages, for a failed event; a subject goes in place of its %1.
struct FailureText {
    const char* zh;
    const char* en;
    QString subject{};
};

class NodeListController::Impl final : public NodeTestHost {
public:
    Impl(NodeListServices services, std::chrono::milliseconds publishInterval);
    ~Impl() override;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Handles the event to its end; false when it failed, which is then logged and shown.
    QCoro::Task<bool> handle(NodeListEvent event);
    void start(NodeListEvent event);
    void unregister();

    const engine::ReplayStream<NodeListState>& states() const { return m_states; }

    const NodeListState& current() const override { return m_state; }
    void update(const std::function<void(NodeListState&)>& change, bool resort) override;
    QCoro::Task<> reloadShown() override;

private:
    // The boundary of every event: nothing escapes it.
    QCoro::Task<bool> guarded(QString event, std::optional<FailureText> text, bool reloadAfterFailure,
                              QCoro::Task<> work);
    QCoro::Task<bool> guardedNow(QString event, std::optional<FailureText> text, std::function<void()> work);
    void reportFailure(const QString& event, const std::optional<FailureText>& text, const QString& error);
    QCoro::Task<> reloadAfterFailure(QString event);
    void showText(const QString& zh, const QString& en);

    // Loading, views, sort and columns (NodeListController.cpp).
    QCoro::Task<> loadNodes();
    void watchViews();
    void watchHandlersInUse();
    void onHandlerBeingUsed(const x::clientgrpc::HandlerBeingUsed& used);
    void publishViews();
    QCoro::Task<> changeNodeView(std::optional<NodeView> view);
    QCoro::Task<> sortNodes(std::optional<NodeSortSpec> sort);
    void setVisibleColumns(const SetVisibleColumns& columns);
    QCoro::Task<> reloadNode(std::int64_t id);
    // Rows just read, still without marks and held nowhere else.
    void applyLoaded(NodeRows rows);
    // Hands the lists of rows replaced since the last publication to m_release.
    void releaseReplacedRows();
    // The node list's own test marks put back on a row read from the database.
    db::OutboundHandler withMarks(db::OutboundHandler handler) const;
    // Rows that left the table take their check marks with them.
    void forgetMarksOf(const QSet<std::int64_t>& gone);

    // Adds, updates, deletes and groups (NodeListEdits.cpp).
    QCoro::Task<> addNode(db::OutboundHandler row);
    QCoro::Task<> addNodes(QList<db::OutboundHandler> rows, QString group, bool showGroup);
    QCoro::Task<> updateNode(db::OutboundHandler row);
    QCoro::Task<> deleteNodes(std::vector<std::int64_t> ids);
    QCoro::Task<> deleteUnusableNodes();
    QCoro::Task<> addNodeGroup(QString name);
    QCoro::Task<> deleteNodeGroup(db::OutboundHandlerGroup group);
    QCoro::Task<> addCheckedNodesToGroup(QString group);
    QCoro::Task<> deleteSubscriptionNodes(db::SubscriptionInfo subscription);
    bool showsAllOrDefault() const;
    // Started without waiting; failures are logged under the event's name.
    void notifyCoreLater(const QString& event);
    void updateCountryLater(const QString& event, QList<db::OutboundHandler> rows);

    // Selection and check marks (NodeListSelection.cpp).
    QCoro::Task<> selectNode(NodeRowPtr row, bool selected);
    QCoro::Task<> keepSingleSelection();
    // Whether the manual selection runs on any node; a delete that takes its last one says so.
    QCoro::Task<bool> anyNodeSelected();
    void tellNoNodeSelected();
    QCoro::Task<> tellIfSelectionEmptied(bool hadSelection);
    void setMultiSelectMode(bool on);
    void toggleNodeChecked(const NodeRowPtr& row);
    void checkAllNodes(bool checked);
    void setAllChecked(bool checked);
    void dragCheckNodes(const NodeRowPtr& row, QPointF position);

    qsizetype indexOfRow(std::int64_t id) const;
    void resort();
    void publish();
    NodeListState publishedState();

    NodeListServices m_services;
    NodeListState m_state;
    engine::ReplayStream<NodeListState> m_states;
    // Replaced by reloads and still held by the listeners until the next publication.
    std::vector<NodeRows> m_replacedRows;
    engine::BackgroundRelease m_release;
    StatePublisher m_publisher;
    QList<db::OutboundHandlerGroup> m_groups;
    QList<db::SubscriptionInfo> m_subscriptions;
    // Each reload takes the next number; a reload that ends after a newer one began is dropped.
    std::uint64_t m_reloadGeneration = 0;
    std::optional<std::chrono::milliseconds> m_lastDragCheck;
    // Rows changed by the tests wait for the next publication to be sorted.
    bool m_unsorted = false;
    engine::Subscription m_inUseWatch;
    engine::Subscription m_groupsWatch;
    engine::Subscription m_subscriptionsWatch;
    engine::Subscription m_updaterWatch;
    // Detached work (a country lookup, an event) may still be waiting for the database or the
    // core when the list goes. Each coroutine copies this to its own frame before its first wait
    // and, after every wait that more of it follows, ends when it is gone: work it already sent
    // still ends there, but nothing of the list is touched.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Last, so that it goes first: its work reaches back into this state.
    std::unique_ptr<NodeTests> m_tests;
};

} // namespace nodes
