/*
 * One routine, arrange, does both jobs of this layout: it measures the height for a width, and it
 * places the items when Qt sets the geometry. Sharing the walk keeps the measured height and the
 * real rows in agreement.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <memory>

namespace nodes {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    for (QLayoutItem* item : m_items) std::unique_ptr<QLayoutItem> owned(item);
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // The widest and the tallest item may be different ones; wrapping can go down to one item per
    // row.
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue; // a hidden widget takes no space
        const QSize hint = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide with gap 8, two
        // 46-wide items fit (54 + 46 = 100); at 47 the second wraps. The first item of a row stays
        // there even when too wide.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace nodes
