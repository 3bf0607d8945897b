/*
 * Handles the two kinds of marking: selection, which is stored in the database and reported to the
 * core, and check marks, which live in the state as a set of ids. Selection changes show first and
 * are written afterwards, with m_alive tested after waits. Check marks need no wait, so they
 * change and publish in one go.
 */
#include "NodeListControllerImpl.h"

#include "CoreController.h"

#include "Clock.h"
#include "OutboundRepository.h"
#include "SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace nodes {
namespace {

// Rows are this high; a drag reaches one more row per step.
constexpr double kRowHeight = 50;
// A drag reports every pointer move; one in this window is enough.
constexpr std::chrono::milliseconds kDragCheckInterval{100};

db::OutboundHandlersCompanion selectedValue(bool selected) {
    db::OutboundHandlersCompanion change;
    change.selected = selected;
    return change;
}

} // namespace

// With A selected in single mode, choosing B clears A and sets B; unchoosing B leaves A alone.
// Rows already as wanted keep their pointer.
QCoro::Task<> NodeListController::Impl::selectNode(NodeRowPtr row, bool selected) {
    const auto id = row->id();
    const bool single = m_services.settings.proxySelectorManualMode() ==
                        settings::ProxySelectorManualNodeSelectionMode::single;
    // In single mode choosing a node unchooses every other; unchoosing touches only that one.
    const bool exclusive = single && selected;
    for (auto& shown : m_state.rows) {
        const bool wanted = shown->id() == id ? selected : (exclusive ? false : shown->handler.selected);
        if (shown->handler.selected != wanted)
            shown = withHandler(shown, [wanted](db::OutboundHandler& h) { h.selected = wanted; });
    }
    resort();
    publish();

    const db::HandlerFilter selectedOnly{.selected = true};
    const std::weak_ptr<int> alive = m_alive;
    if (exclusive) {
        // Asked of the repository because a selected node may lie outside the shown view, where
        // the loop above did not reach it.
        const auto before = co_await m_services.repository.getHandlers(selectedOnly);
        if (alive.expired()) co_return;
        std::vector<std::pair<std::int64_t, db::OutboundHandlersCompanion>> changes;
        for (const auto& other : before)
            if (other.id != id) changes.emplace_back(other.id, selectedValue(false));
        changes.emplace_back(id, selectedValue(true));
        co_await m_services.repository.setSelectedHandlers(std::move(changes));
    } else {
        const db::HandlerChanges change{.selected = selected};
        co_await m_services.repository.updateHandler(id, change);
    }
    if (alive.expired()) co_return;
    const bool anyLeft = co_await anyNodeSelected();
    if (alive.expired()) co_return;
    if (!anyLeft) tellNoNodeSelected();
    // Awaited, unlike notifyCoreLater(), so a failure here fails the event.
    co_await m_services.core.notifyHandlerChange();
}

// Counts stored nodes, not just shown ones. It touches no member after its wait, so callers may
// await it even if the list goes meanwhile.
QCoro::Task<bool> NodeListController::Impl::anyNodeSelected() {
    const db::HandlerFilter selectedOnly{.selected = true};
    const auto selected = co_await m_services.repository.getHandlers(selectedOnly);
    co_return !selected.isEmpty();
}

void NodeListController::Impl::tellNoNodeSelected() { showText(QStringLiteral("无选中节点"), QStringLiteral("No selected node")); }

QCoro::Task<> NodeListController::Impl::keepSingleSelection() {
    const db::HandlerFilter selectedOnly{.selected = true};
    const std::weak_ptr<int> alive = m_alive;
    const auto selected = co_await m_services.repository.getHandlers(selectedOnly);
    if (alive.expired()) co_return;
    if (selected.size() > 1) {
        std::vector<std::pair<std::int64_t, db::OutboundHandlersCompanion>> changes;
        // The first one found stays selected; of three, those at 1 and 2 are cleared.
        for (qsizetype i = 1; i < selected.size(); ++i) changes.emplace_back(selected[i].id, selectedValue(false));
        co_await m_services.repository.setSelectedHandlers(std::move(changes));
        if (alive.expired()) co_return;
        co_await reloadShown();
        if (alive.expired()) co_return;
        co_await m_services.core.sendHandlerChangeNotify();
        if (alive.expired()) co_return;
    }
    // Done even when there was nothing to clear.
    const QString proxySelector = QString::fromUtf8(core::kProxySelectorTag);
    co_await m_services.core.updateSelectorBalancer(proxySelector, x::SelectorConfig::RANDOM);
}

void NodeListController::Impl::setMultiSelectMode(bool on) {
    // Entering starts from no marks; leaving keeps them for the next time.
    if (on) setAllChecked(false);
    m_state.multiSelect = on;
    publish();
}

void NodeListController::Impl::toggleNodeChecked(const NodeRowPtr& row) {
    const auto id = row->id();
    // A row that has left the table gets no mark, so no id without a row is added.
    if (indexOfRow(id) < 0) return;
    auto& checked = m_state.checked;
    if (!checked.remove(id)) checked.insert(id);
    publish();
}

void NodeListController::Impl::checkAllNodes(bool checked) {
    setAllChecked(checked);
    publish();
}

// Replaces the whole set and leaves publishing to the caller, so that setMultiSelectMode()
// publishes once for both of its changes.
void NodeListController::Impl::setAllChecked(bool checked) {
    QSet<std::int64_t> marks;
    if (checked) {
        marks.reserve(m_state.rows.size());
        for (const auto& shown : m_state.rows) marks.insert(shown->id());
    }
    m_state.checked = std::move(marks);
}

void NodeListController::Impl::dragCheckNodes(const NodeRowPtr& row, QPointF position) {
    const auto now = m_services.clock.monotonic();
    // Measured from the last move let through: of moves at 0, 60 and 120 ms, the second is
    // dropped.
    if (m_lastDragCheck && now - *m_lastDragCheck < kDragCheckInterval) return;
    m_lastDragCheck = now;
    const auto at = indexOfRow(row->id());
    // Written as a negation so that a NaN position is turned away as well.
    if (at < 0 || !(position.y() > 0)) return;
    // The pointer's row and the rows below it that the pointer has passed, cut at the table's end.
    const auto reach = static_cast<qsizetype>(std::ceil(position.y() / kRowHeight));
    // With y at 120, the reach is ceil(2.4), so 3 rows. Starting at row 4 of 6, the end is min(6,
    // 7), and rows 4 and 5 are marked.
    const auto end = std::min(m_state.rows.size(), at + reach);
    const auto before = m_state.checked.size();
    for (qsizetype i = at; i < end; ++i) m_state.checked.insert(m_state.rows[i]->id());
    // The loop only adds marks, so an equal size means nothing changed and no publication is
    // needed.
    if (m_state.checked.size() != before) publish();
}

} // namespace nodes
