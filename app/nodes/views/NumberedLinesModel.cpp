/*
 * Serves a fixed set of lines as a read-only list, making each row's text on request and storing
 * none of it.
 */
#include "NumberedLinesModel.h"

#include "FailureEntryModel.h"

namespace nodes {

NumberedLinesModel::NumberedLinesModel(engine::TextLines lines, QObject* parent)
    : QAbstractListModel(parent), m_lines(std::move(lines)) {}

int NumberedLinesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant NumberedLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size() || role != Qt::DisplayRole) return {};
    return numberedEntry(index.row(), m_lines.at(index.row()));
}

} // namespace nodes
