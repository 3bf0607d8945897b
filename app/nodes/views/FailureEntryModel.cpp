/*
 * Serves title and subtitle pairs as a flat, read-only list, numbering each title only when a view
 * asks for it.
 */
#include "FailureEntryModel.h"

namespace nodes {

// Row 0 with title "x" gives "1. x". The title goes in last, so a "%1" inside it stays as written.
QString numberedEntry(int row, const QString& title) { return QStringLiteral("%1. %2").arg(row + 1).arg(title); }

FailureEntryModel::FailureEntryModel(QList<std::pair<QString, QString>> entries, QObject* parent)
    : QAbstractListModel(parent), m_entries(std::move(entries)) {}

int FailureEntryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant FailureEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const auto& [title, subtitle] = m_entries.at(index.row());
    if (role == Qt::DisplayRole) return numberedEntry(index.row(), title);
    if (role == kSubtitleRole) return subtitle;
    return {};
}

} // namespace nodes
