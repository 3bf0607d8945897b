/*
 * Shows application entries as two-line rows with a delete mark at the right end. AppLineModel
 * serves the title, tooltip and subtitle by role, and the delegate paints from these. The mark is
 * no widget: one function computes its place both for painting and for testing a mouse release,
 * which emits deleteRequested and leaves the model unchanged.
 */
#include "AppLineList.h"

#include "EntryChipModel.h"
#include "MakeChild.h"

#include <QMouseEvent>
#include <QPainter>

namespace routing {

namespace {
constexpr int kDeleteButton = 32;
constexpr int kLinePad = 8;

// QRect's right() is the last pixel inside. For a row 300 wide and 56 high at 0,0 it is 299 and
// the centre's y is 27, so the button starts at 259,11.
QRect buttonRectIn(const QRect& line) {
    return QRect(line.right() - kLinePad - kDeleteButton, line.center().y() - kDeleteButton / 2, kDeleteButton, kDeleteButton);
}
} // namespace

AppLineModel::AppLineModel(QObject* parent) : QAbstractListModel(parent) {}

void AppLineModel::setLines(QList<AppLine> lines) {
    // A reset makes the view lay out its rows anew, so equal lines skip it.
    if (lines == m_lines) return;
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int AppLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant AppLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    const AppLine& line = m_lines.at(index.row());
    if (role == Qt::DisplayRole) return line.title;
    if (role == Qt::ToolTipRole) return plainToolTip(line.title);
    if (role == SubtitleRole) return line.subtitle;
    return {};
}

AppLineList::AppLineList(QWidget* parent) : QListView(parent), m_model(ui::makeChild<AppLineModel>(this)) {
    setModel(m_model);
    setItemDelegate(ui::makeChild<AppLineDelegate>(this));
    // Holds because sizeHint ignores the index; a height that varied by row would break it.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// In viewport coordinates, as the mouse position is, so the test stays right when scrolled.
QRect AppLineList::deleteButtonRect(int row) const { return buttonRectIn(visualRect(m_model->index(row, 0))); }

void AppLineList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        deleteButtonRect(index.row()).contains(event->position().toPoint())) {
        emit deleteRequested(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void AppLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect line = option.rect;
    const QRect button = buttonRectIn(line);
    // In a 300 by 56 row the text runs from x 16 to 251, clear of the button at 259, and each half
    // is 24 high.
    const QRect text = line.adjusted(kLinePad * 2, kLinePad / 2, -(kDeleteButton + 2 * kLinePad), -kLinePad / 2);
    const int half = text.height() / 2;
    // Plain strings: an entry's value is never read as markup.
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(text.left(), text.top(), text.width(), half), Qt::AlignLeft | Qt::AlignBottom,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(text.left(), text.top() + half, text.width(), half), Qt::AlignLeft | Qt::AlignTop,
                      index.data(AppLineModel::SubtitleRole).toString());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("✕"));
    painter->restore();
}

// With a font height of 16 a row is 2 * 16 + 24 = 56 high.
QSize AppLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), option.fontMetrics.height() * 2 + 3 * kLinePad};
}

} // namespace routing
