#pragma once

#include "EntryChip.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>

namespace routing {

// A long list's chips, each made when the view asks for it, so a large set is shown without
// building a chip per entry first.
struct LazyChips {
    int count = 0;
    std::function<EntryChip(int row)> chipAt;
};

// The chips of an entry list as rows, so that a large set costs one view, not one widget each.
class EntryChipModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ChipRole = Qt::UserRole + 1 };

    explicit EntryChipModel(QObject* parent = nullptr);

    // An unchanged list keeps the view's scroll position and costs nothing.
    void setChips(QList<EntryChip> chips);
    // Always a new list: the view lays it out again.
    void setLazyChips(LazyChips chips);
    EntryChip chipAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<EntryChip> m_chips;
    LazyChips m_lazy;  // in use while it has a chipAt
};

// A tooltip that shows outside text as it is, never as markup.
QString plainToolTip(const QString& text);

} // namespace routing

Q_DECLARE_METATYPE(routing::EntryChip)
