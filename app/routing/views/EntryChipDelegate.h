#pragma once

#include <QStyledItemDelegate>

namespace routing {

// Paints an entry chip: its text plain on its colour, corners of radius 5, no border.
class EntryChipDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EntryChipDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace routing
