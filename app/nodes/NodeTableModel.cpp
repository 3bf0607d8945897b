#include "NodeTableModel.h"

#include "NodeTexts.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <vector>

namespace nodes {

using settings::Col;

namespace {

QString cellText(const NodeRow& row, Col column) {
    const db::OutboundHandler& h = row.handler;
    switch (column) {
    case Col::remark:
    case Col::remarkProtocol: return row.name;
    case Col::address: return nodeAddressText(h);
    case Col::protocol: return row.protocolText;
    case Col::sni: return nodeSniText(h);
    // A running test shows a spinner in place of its result.
    case Col::speed:
        if (!h.isSpeedTesting && h.ok >= 1 && h.speed > 0) return QString::number(h.speed, 'f', 1);
        break;
    case Col::ping:
        if (!h.isUsabilityTesting && h.ok >= 1 && h.ping >= 1) return QString::number(h.ping);
        break;
    case Col::select:
    case Col::countryIcon:
    case Col::usable:
    case Col::active: break;
    }
    return {};
}

// Places one after another join the run before them.
void addToRuns(std::vector<std::pair<int, int>>& runs, int place) {
    if (!runs.empty() && runs.back().second == place - 1) {
        runs.back().second = place;
    } else {
        runs.emplace_back(place, place);
    }
}

// Freeing thousands of rows with their configurations is felt on the UI thread: past this many,
// the list that may hold the last references goes to a pool thread instead.
constexpr qsizetype kRowsFreedHere = 256;

void releaseRows(NodeRows rows) {
    if (rows.size() < kRowsFreedHere) return;
    QThreadPool::globalInstance()->start([gone = std::move(rows)]() mutable { gone.clear(); });
}

QHash<std::int64_t, int> indexById(const NodeRows& rows) {
    QHash<std::int64_t, int> index;
    index.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) index.insert(rows[i]->id(), i);
    return index;
}

} // namespace

NodeTableModel::NodeTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void NodeTableModel::setState(const NodeListState& state) {
    const NodeRows& next = state.rows;
    const InUse before = m_inUse;
    m_inUse = InUse{state.inUseTag4Id, state.inUseTag6Id};
    applyRows(next, state.sortedFrom.get(), before);
    takeChecked(state.checked);
}

void NodeTableModel::applyRows(const NodeRows& next, const Places* sortedFrom, InUse before) {
    // The list already shown: every layout pass renders again, and even a look at each of tens
    // of thousands of rows would be felt each time. Only the in-use marks may have moved.
    if (next.isSharedWith(m_rows)) {
        markMovedInUse(before);
        return;
    }
    if (m_rows.isEmpty()) {
        if (!next.isEmpty()) takeFirstRows(next);
        return;
    }
    if (hasSameIdsInOrder(next)) {
        takeRows(next, before);
        return;
    }
    // A sort: the same rows in another order, at the places the sort carried or else found
    // through the index the model keeps.
    if (takeSortedRows(next, sortedFrom, before)) return;
    if (reorderInPlace(next, before)) return;
    QHash<std::int64_t, int> nextIndex = indexById(next);
    // Rows are told apart by id; a list that repeats one is shown afresh.
    if (nextIndex.size() != next.size() || rowIndex().size() != m_rows.size()) {
        resetRows(next);
        return;
    }
    removeGoneRows(nextIndex);
    reorderKeptRows(nextIndex, next.size());
    insertNewRows(next);
    m_rowOfId = std::move(nextIndex);
    takeRows(next, before);
    releaseRows(std::exchange(m_gone, {}));
}

void NodeTableModel::takeChecked(const QSet<std::int64_t>& checked) {
    // Shared with the state unless the marks changed, so this compares no ids then.
    if (checked == m_checked) return;
    m_checked = checked;
    const int lastColumn = static_cast<int>(m_columns.size()) - 1;
    if (lastColumn < 0 || m_rows.isEmpty()) return;
    emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, lastColumn), {CheckedRole});
}

void NodeTableModel::setColumns(QList<Col> columns) {
    if (columns == m_columns) return;
    if (!m_columns.isEmpty()) {
        beginRemoveColumns({}, 0, static_cast<int>(m_columns.size()) - 1);
        m_columns.clear();
        endRemoveColumns();
    }
    if (!columns.isEmpty()) {
        beginInsertColumns({}, 0, static_cast<int>(columns.size()) - 1);
        m_columns = std::move(columns);
        endInsertColumns();
    }
}

NodeRowPtr NodeTableModel::rowAt(int row) const {
    if (row < 0 || row >= m_rows.size()) return nullptr;
    return m_rows[row];
}

std::optional<int> NodeTableModel::rowOf(std::int64_t id) const {
    const QHash<std::int64_t, int>& index = rowIndex();
    const auto found = index.constFind(id);
    // Checked against the rows, so a lookup from inside an update's signals is never wrong.
    if (found == index.cend() || *found >= m_rows.size() || m_rows[*found]->id() != id) return std::nullopt;
    return *found;
}

int NodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int NodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant NodeTableModel::data(const QModelIndex& index, int role) const {
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 ||
        index.column() >= m_columns.size())
        return {};
    const NodeRow& row = *m_rows[index.row()];
    const db::OutboundHandler& h = row.handler;
    switch (role) {
    case Qt::DisplayRole: return cellText(row, m_columns[index.column()]);
    case IdRole: return QVariant::fromValue<qint64>(h.id);
    case OkRole: return QVariant::fromValue<qint64>(h.ok);
    case CheckedRole: return m_checked.contains(h.id);
    case SelectedRole: return h.selected;
    case UsabilityTestingRole: return h.isUsabilityTesting;
    case SpeedTestingRole: return h.isSpeedTesting;
    case CountryCodeRole: return h.countryCode;
    case ProtocolTextRole: return row.protocolText;
    case InUse4Role: return m_inUse.v4 != 0 && h.id == m_inUse.v4;
    case InUse6Role: return m_inUse.v6 != 0 && h.id == m_inUse.v6;
    case InvalidRole: return isInvalidNode(h);
    default: return {};
    }
}

bool NodeTableModel::hasSameIdsInOrder(const NodeRows& next) const {
    if (next.size() != m_rows.size()) return false;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next[i]->id() != m_rows[i]->id()) return false;
    }
    return true;
}

bool NodeTableModel::reorderInPlace(const NodeRows& next, InUse before) {
    if (next.size() != m_rows.size() || rowIndex().size() != m_rows.size()) return false;
    QHash<std::int64_t, int>& index = *m_rowOfId;
    // movedTo[place now] = place in next; a repeated or unknown id is no reorder. Each id is
    // looked up once; its entry is rewritten through the iterator kept.
    const std::size_t count = static_cast<std::size_t>(next.size());
    std::vector<QHash<std::int64_t, int>::iterator> entries(count);
    std::vector<int> movedTo(count, -1);
    Runs changed;
    const bool marksMoved = before.v4 != m_inUse.v4 || before.v6 != m_inUse.v6;
    for (qsizetype i = 0; i < next.size(); ++i) {
        const auto found = index.find(next[i]->id());
        if (found == index.end() || movedTo[static_cast<std::size_t>(*found)] >= 0) return false;
        movedTo[static_cast<std::size_t>(*found)] = static_cast<int>(i);
        entries[static_cast<std::size_t>(i)] = found;
        if (m_rows[*found] != next[i] || (marksMoved && inUseChanged(next[i]->id(), before)))
            addToRuns(changed, static_cast<int>(i));
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (std::size_t i = 0; i < count; ++i) *entries[i] = static_cast<int>(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.push_back(createIndex(movedTo[static_cast<std::size_t>(index.row())], index.column()));
    // next holds the same ids in its order: the model shares its list instead of building one.
    // The list it replaces may hold the last references to rows read before: freed off this thread.
    releaseRows(std::exchange(m_rows, next));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emitChanged(changed);
    return true;
}

bool NodeTableModel::takeSortedRows(const NodeRows& next, const Places* sortedFrom, InUse before) {
    if (!sortedFrom || sortedFrom->size() != static_cast<std::size_t>(m_rows.size()) || next.size() != m_rows.size())
        return false;
    const Places& from = *sortedFrom;
    // movedTo[place now] = place in next, each place reached once.
    std::vector<int> movedTo(from.size(), -1);
    for (std::size_t i = 0; i < from.size(); ++i) {
        const std::uint32_t at = from[i];
        if (at >= from.size() || movedTo[at] >= 0) return false;
        if (m_rows[static_cast<qsizetype>(at)] != next[static_cast<qsizetype>(i)]) return false;
        movedTo[at] = static_cast<int>(i);
    }
    // The same row objects: only the in-use marks can change what a row shows.
    Runs changed;
    if (before.v4 != m_inUse.v4 || before.v6 != m_inUse.v6) {
        for (qsizetype i = 0; i < next.size(); ++i)
            if (inUseChanged(next[i]->id(), before)) addToRuns(changed, static_cast<int>(i));
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& index : persistent)
        moved.push_back(createIndex(movedTo[static_cast<std::size_t>(index.row())], index.column()));
    // Every row kept its id and moved: the index by id is made again when something needs it.
    m_rowOfId.reset();
    releaseRows(std::exchange(m_rows, next));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emitChanged(changed);
    return true;
}

void NodeTableModel::resetRows(const NodeRows& next) {
    beginResetModel();
    releaseRows(std::exchange(m_rows, next));
    m_rowOfId.reset();
    endResetModel();
}

void NodeTableModel::removeGoneRows(const QHash<std::int64_t, int>& nextIndex) {
    // From the end, so the places of the runs still to remove stay as they were.
    for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0;) {
        if (nextIndex.contains(m_rows[last]->id())) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !nextIndex.contains(m_rows[first - 1]->id())) --first;
        beginRemoveRows({}, first, last);
        m_gone.append(m_rows.mid(first, last - first + 1));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void NodeTableModel::reorderKeptRows(const QHash<std::int64_t, int>& nextIndex, qsizetype nextSize) {
    // keptAt[place in the new list] = place now; the places are distinct, so no sort is needed.
    std::vector<int> keptAt(static_cast<std::size_t>(nextSize), -1);
    bool inOrder = true;
    int previous = -1;
    for (int k = 0; k < m_rows.size(); ++k) {
        const int at = nextIndex.value(m_rows[k]->id());
        inOrder = inOrder && at > previous;
        previous = at;
        keptAt[static_cast<std::size_t>(at)] = k;
    }
    if (inOrder) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    NodeRows reordered;
    reordered.reserve(m_rows.size());
    std::vector<int> movedTo(static_cast<std::size_t>(m_rows.size()));
    for (const int k : keptAt) {
        if (k < 0) continue;
        movedTo[static_cast<std::size_t>(k)] = static_cast<int>(reordered.size());
        reordered.push_back(m_rows[k]);
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.push_back(createIndex(movedTo[static_cast<std::size_t>(index.row())], index.column()));
    m_rows = std::move(reordered);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void NodeTableModel::takeFirstRows(const NodeRows& next) {
    // Shared, not copied; the index by id is made when something first needs it, not before the
    // first paint of tens of thousands of rows.
    beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
    m_rows = next;
    m_rowOfId.reset();
    endInsertRows();
}

const QHash<std::int64_t, int>& NodeTableModel::rowIndex() const {
    if (!m_rowOfId) m_rowOfId = indexById(m_rows);
    return *m_rowOfId;
}

void NodeTableModel::insertNewRows(const NodeRows& next) {
    // The kept rows are in next's order now: next[i] is new unless it is the kept row at i.
    for (qsizetype i = 0; i < next.size();) {
        const bool keptHere = i < m_rows.size() && m_rows[i]->id() == next[i]->id();
        if (keptHere) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < next.size() && !(i < m_rows.size() && next[end]->id() == m_rows[i]->id())) ++end;
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(end) - 1);
        m_rows.insert(i, end - i, NodeRowPtr{});
        std::copy(next.begin() + i, next.begin() + end, m_rows.begin() + i);
        endInsertRows();
        i = end;
    }
}

void NodeTableModel::takeRows(const NodeRows& next, InUse before) {
    Runs changed;
    // Reading a row's id touches the row: only done when a mark moved.
    const bool marksMoved = before.v4 != m_inUse.v4 || before.v6 != m_inUse.v6;
    const NodeRows& kept = m_rows;
    for (int i = 0; i < next.size(); ++i) {
        if (kept[i] == next[i] && !(marksMoved && inUseChanged(next[i]->id(), before))) continue;
        addToRuns(changed, i);
    }
    // Shares the state's list; the rows it replaced may be freed with the old one.
    releaseRows(std::exchange(m_rows, next));
    emitChanged(changed);
}

void NodeTableModel::emitChanged(const Runs& changed) {
    const int lastColumn = static_cast<int>(m_columns.size()) - 1;
    if (lastColumn < 0) return;
    for (const auto& [first, last] : changed) emit dataChanged(index(first, 0), index(last, lastColumn));
}

void NodeTableModel::markMovedInUse(InUse before) {
    std::vector<int> places;
    for (const std::int64_t id : {before.v4, before.v6, m_inUse.v4, m_inUse.v6}) {
        if (!inUseChanged(id, before)) continue;
        const QHash<std::int64_t, int>& index = rowIndex();
        const auto found = index.constFind(id);
        if (found != index.cend()) places.push_back(*found);
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    Runs changed;
    for (const int place : places) addToRuns(changed, place);
    emitChanged(changed);
}

bool NodeTableModel::inUseChanged(std::int64_t id, InUse before) const {
    return (id == before.v4) != (id == m_inUse.v4) || (id == before.v6) != (id == m_inUse.v6);
}

} // namespace nodes
