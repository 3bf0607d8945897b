/*
 * Defines the messages through which views, the core and the updater ask the node list for work.
 * Each is a plain struct holding its own data, and NodeListEvent is the variant of them all. The
 * controller visits the variant and moves or copies the data into the handler, so a new event
 * needs a place in the variant and a handler in the dispatch.
 */
#pragma once

#include "NodeListState.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace nodes {

// One event per user action on nodes (and the core's and the updater's notices).
struct LoadNodes {};
struct ChangeNodeView {
    std::optional<NodeView> view;
};
struct SortNodes {
    std::optional<NodeSortSpec> sort;
};
// Optional flags, so that a column not mentioned can be told from one set to false.
struct SetVisibleColumns {
    std::optional<bool> protocol{};
    std::optional<bool> ok{};
    std::optional<bool> latency{};
    std::optional<bool> speed{};
    std::optional<bool> active{};
};
struct AddNode {
    db::OutboundHandler row;  // id not yet assigned
};
// With no rows, nothing is stored and the group is not created either.
struct AddNodes {
    QList<db::OutboundHandler> rows;
    QString group;
    bool showGroup = false;  // the group is shown once they are stored, so they land in view
};
// The id must be that of an existing node: it finds the shown row to replace.
struct UpdateNode {
    db::OutboundHandler row;
};
struct ReloadNode {
    std::int64_t id = 0;
};
struct DeleteNodes {
    std::vector<std::int64_t> ids;
};
struct DeleteUnusableNodes {};
struct AddNodeGroup {
    QString name;
};
struct DeleteNodeGroup {
    db::OutboundHandlerGroup group;
};
struct AddCheckedNodesToGroup {
    QString group;
};
struct DeleteSubscriptionNodes {
    db::SubscriptionInfo subscription;
};
// The handler takes just the id from the row, so a row object since replaced in the table still
// works.
struct SelectNode {
    NodeRowPtr row;
    bool selected = false;
};
struct KeepSingleSelection {};
// The handler does not read the mode; it only publishes the state again.
struct ManualSelectorModeChosen {
    settings::ProxySelectorMode mode = settings::ProxySelectorMode::manual;
};
struct SetMultiSelectMode {
    bool on = false;
};
struct ToggleNodeChecked {
    NodeRowPtr row;
};
struct CheckAllNodes {
    bool checked = true;
};
struct DragCheckNodes {
    NodeRowPtr row;
    QPointF position;  // within the row's select cell
};
struct TestNodes {
    std::optional<NodeRows> rows{};  // none: every shown row
};
struct SpeedTestNodes {
    std::optional<NodeRows> rows{};
};
struct PopulateCountries {};
struct UpdateMissingCountries {};

using NodeListEvent =
    std::variant<LoadNodes, ChangeNodeView, SortNodes, SetVisibleColumns, AddNode, AddNodes, UpdateNode, ReloadNode,
                 DeleteNodes, DeleteUnusableNodes, AddNodeGroup, DeleteNodeGroup, AddCheckedNodesToGroup,
                 DeleteSubscriptionNodes, SelectNode, KeepSingleSelection, ManualSelectorModeChosen,
                 SetMultiSelectMode, ToggleNodeChecked, CheckAllNodes, DragCheckNodes, TestNodes, SpeedTestNodes,
                 PopulateCountries, UpdateMissingCountries>;

} // namespace nodes
