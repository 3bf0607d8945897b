#pragma once

#include <QIdentityProxyModel>

#include <cstdint>
#include <functional>

namespace nodes {

// A searchable node list's names with a tick per node: whether the node is ticked is asked of
// `isChecked` with the node's id each time a row is drawn.
class CheckedNodeNames final : public QIdentityProxyModel {
public:
    CheckedNodeNames(std::function<std::int64_t(int row)> idOfRow, std::function<bool(std::int64_t)> isChecked,
                     QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Every tick is drawn again.
    void refresh();

private:
    std::function<std::int64_t(int)> m_idOfRow;
    std::function<bool(std::int64_t)> m_isChecked;
};

} // namespace nodes
