#pragma once

#include "NodeListState.h"

#include "SettingsTypes.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace nodes {

// The columns a table of the laid-out width shows, in order.
QList<settings::Col> visibleNodeColumns(int width, bool usesProxySelector, settings::ProxySelectorMode mode,
                                        bool multiSelect, const NodeColumnVisibility& columns);
// A fixed width in logical pixels, or none for the columns that share what is left.
std::optional<int> nodeColumnWidth(settings::Col column, int width, bool chinese);
// The share of the left-over width of a column without a fixed width (remark, remarkProtocol and
// address 3, sni 2), 0 for the others.
int nodeColumnShare(settings::Col column);

// Best first for usable, speed and active (-1); +1 for the others.
int defaultSortDirection(settings::Col column);
bool isSortableColumn(settings::Col column);
// The header's three-step cycle: default direction, reversed, unsorted. A column that does not
// sort leaves the sort as it is.
std::optional<NodeSortSpec> nextNodeSort(const std::optional<NodeSortSpec>& current, settings::Col tapped);

// A row's in-use flag for one IP family: the core reports it in use, and only while connected
// with nodes chosen automatically.
bool isRowInUse(std::int64_t rowId, std::int64_t inUseId, bool connected, settings::ProxySelectorMode mode);

struct RowMarkInputs {
    bool inUse4 = false;
    bool inUse6 = false;
    bool activeColumn = false;
    settings::ProxySelectorMode mode = settings::ProxySelectorMode::auto_;
    bool selected = false;
    bool narrowLayout = true;
};
bool showRowMarks(const RowMarkInputs& inputs);

} // namespace nodes
