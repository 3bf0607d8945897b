#include "CheckedNodeNames.h"

namespace nodes {

CheckedNodeNames::CheckedNodeNames(std::function<std::int64_t(int)> idOfRow,
                                   std::function<bool(std::int64_t)> isChecked, QObject* parent)
    : QIdentityProxyModel(parent), m_idOfRow(std::move(idOfRow)), m_isChecked(std::move(isChecked)) {}

QVariant CheckedNodeNames::data(const QModelIndex& index, int role) const {
    if (role == Qt::CheckStateRole && index.isValid())
        return m_isChecked(m_idOfRow(index.row())) ? Qt::Checked : Qt::Unchecked;
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags CheckedNodeNames::flags(const QModelIndex& index) const {
    // The click on a row ticks it through the list, not through the view's own check handling.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsUserCheckable;
}

void CheckedNodeNames::refresh() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

} // namespace nodes
