#pragma once

#include "NodeRow.h"

#include "NodeSource.h"
#include "SettingsTypes.h"

#include <QList>
#include <QSet>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nodes {

// What the node list shows nodes of: all nodes, a node group or a subscription.
using NodeView = db::NodeSource;
// The view's name: "all", the group's name or the subscription's name.
QString nodeViewName(const NodeView& view);

// The table's sort: a column and +1 or -1.
using NodeSortSpec = settings::NodeTableSort;

// Which of the optional columns the user wants; an immutable value.
struct NodeColumnVisibility {
    bool protocol = false;
    bool ok = true;
    bool latency = false;
    bool speed = true;
    bool active = true;
    bool operator==(const NodeColumnVisibility&) const = default;
};

// The state behind the nodes page. Copied on every change (the rows are shared), and without
// value equality: every publication reaches the listeners.
struct NodeListState {
    std::optional<NodeView> view{};  // none shows all nodes
    QList<NodeView> views{};         // the node groups, then the subscriptions
    NodeRows rows{};                 // in display order
    bool loaded = false;             // the rows were read once: no rows now means none stored
    std::int64_t inUseTag4Id = 0;
    std::int64_t inUseTag6Id = 0;
    bool isUpdatingCountries = false;
    std::optional<NodeSortSpec> sort{};
    bool multiSelect = false;
    // The check marks of multi-select, by id: marking every row copies no row.
    QSet<std::int64_t> checked{};
    NodeColumnVisibility columns{};
    // After a sort, where each row was in the rows before it: rows[i] was at sortedFrom[i]. Lets
    // the table move its rows without looking each one up; it checks them against what it shows.
    std::shared_ptr<const std::vector<std::uint32_t>> sortedFrom{};
};

} // namespace nodes
