/*
 * Works out what the node table shows from its arguments alone, keeping no state: the columns for
 * a width, their sizes, the sort after a header tap and the marks on a row. A column has either a
 * fixed width or a share of what is left, so a new one needs an entry in one of those two
 * switches.
 */
#include "NodeColumns.h"

namespace nodes {

using settings::Col;

QList<Col> visibleNodeColumns(int width, bool usesProxySelector, settings::ProxySelectorMode mode, bool multiSelect,
                              const NodeColumnVisibility& columns) {
    QList<Col> visible;
    if (multiSelect) visible.push_back(Col::select);
    visible.push_back(Col::countryIcon);
    // Exactly 900 falls to the next branch, so address first appears at 901.
    if (width > 900) {
        visible.push_back(Col::remark);
        visible.push_back(Col::address);
    } else if (width >= 680 || !columns.protocol) {
        visible.push_back(Col::remark);
    } else {
        // Reached only below 680 with protocol switched on, where the separate protocol column is
        // left out.
        visible.push_back(Col::remarkProtocol);
    }
    if (width >= 680) visible.push_back(Col::protocol);
    if (width >= 1200) visible.push_back(Col::sni);
    // From 600 up, usable and ping ignore their switches; speed follows its switch at every width.
    if (width >= 600 || columns.ok) visible.push_back(Col::usable);
    if (columns.speed) visible.push_back(Col::speed);
    if (width >= 600 || columns.latency) visible.push_back(Col::ping);
    if (columns.active && usesProxySelector && mode == settings::ProxySelectorMode::manual)
        visible.push_back(Col::active);
    return visible;
}

std::optional<int> nodeColumnWidth(Col column, int width, bool chinese) {
    // 600 itself counts as narrow here, unlike the column choice above.
    const bool wide = width > 600;
    const auto pick = [&](int narrow, int wideChinese, int wideOther) {
        // For usable: 36 at width 600, and at 601 it is 47 in Chinese or 60 otherwise.
        return !wide ? narrow : chinese ? wideChinese : wideOther;
    };
    switch (column) {
    case Col::select: return 40;
    case Col::countryIcon: return 45;
    case Col::protocol: return 152;
    case Col::usable: return pick(36, 47, 60);
    case Col::speed: return pick(47, 47, 58);
    case Col::ping: return pick(47, 47, 69);
    case Col::active: return pick(47, 64, 64);
    case Col::remark:
    case Col::remarkProtocol:
    case Col::address:
    case Col::sni: break;
    }
    return std::nullopt;
}

int nodeColumnShare(Col column) {
    switch (column) {
    case Col::remark:
    case Col::remarkProtocol:
    case Col::address: return 3;
    case Col::sni: return 2;
    default: return 0;
    }
}

int defaultSortDirection(Col column) {
    switch (column) {
    case Col::usable:
    case Col::speed:
    case Col::active: return -1;
    default: return 1;
    }
}

bool isSortableColumn(Col column) {
    switch (column) {
    case Col::select:
    case Col::address:
    case Col::sni: return false;
    default: return true;
    }
}

std::optional<NodeSortSpec> nextNodeSort(const std::optional<NodeSortSpec>& current, Col tapped) {
    if (!isSortableColumn(tapped)) return current;
    const int direction = defaultSortDirection(tapped);
    if (!current || current->column != tapped) return NodeSortSpec{tapped, direction};
    // Taps on speed give -1, then 1, then no sort; on remark 1, -1, none.
    if (current->order == direction) return NodeSortSpec{tapped, -direction};
    return std::nullopt;
}

bool isRowInUse(std::int64_t rowId, std::int64_t inUseId, bool connected, settings::ProxySelectorMode mode) {
    // An inUseId of 0 matches no row, not even one whose id is 0.
    return connected && mode == settings::ProxySelectorMode::auto_ && inUseId != 0 && inUseId == rowId;
}

bool showRowMarks(const RowMarkInputs& inputs) {
    if (inputs.inUse4 || inputs.inUse6) return true;
    return !inputs.activeColumn && inputs.mode == settings::ProxySelectorMode::manual && inputs.selected &&
           inputs.narrowLayout;
}

} // namespace nodes
