/*
 * Lists a view's node names, either all of them or those a search found. Without a search, rows
 * map straight to nodes and names are fetched as they are shown. A search stores the matching node
 * indexes, and rows then go through that list.
 */
#include "NodeNameModel.h"

namespace nodes {

void NodeNameModel::setNodes(const ExistingNodeCatalogue::ViewNodes& nodes) {
    beginResetModel();
    m_nodes = &nodes;
    m_names.clear();
    m_search.clear();
    m_found.clear();
    endResetModel();
}

void NodeNameModel::setSearch(const QString& text) {
    beginResetModel();
    m_search = text;
    m_found.clear();
    if (!m_search.isEmpty() && m_nodes != nullptr) {
        // The names are converted once, at the first search that needs them, and serve later
        // searches until setNodes drops them.
        if (m_names.isEmpty()) {
            m_names.reserve(m_nodes->count());
            for (qsizetype i = 0; i < m_nodes->count(); ++i) m_names << m_nodes->name(i);
        }
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names[i].contains(m_search, Qt::CaseInsensitive)) m_found << i;
        }
    }
    endResetModel();
}

qsizetype NodeNameModel::nodeIndex(qsizetype row) const {
    if (row < 0 || row >= rowCount()) return -1;
    // With m_found holding 2 and 5, row 1 is node 5.
    return m_search.isEmpty() ? row : m_found[row];
}

int NodeNameModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    if (parent.isValid() || m_nodes == nullptr) return 0;
    return static_cast<int>(m_search.isEmpty() ? m_nodes->count() : m_found.size());
}

QVariant NodeNameModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const qsizetype at = nodeIndex(index.row());
    return at < 0 ? QVariant() : QVariant(m_nodes->name(at));
}

} // namespace nodes
