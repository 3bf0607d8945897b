/*
 * Two flags decide where the list stands: m_following comes from the scroll position, m_holding
 * from the pointer being over the viewport. After the model has taken a new state, afterRebuild
 * lays the rows out and then jumps to the end, shifts the scroll position along with the rows, or
 * leaves it alone. A press stores a copy of the tappable item under the pointer, and the release
 * emits the tap signal from that copy.
 */
#include "ConnectionLogList.h"

#include "ConnectionLogModel.h"
#include "LogRingBuffer.h"
#include "LogRowDelegate.h"

#include "MakeChild.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <utility>

namespace logs {

ConnectionLogList::ConnectionLogList(ConnectionLogModel& model, QWidget* parent) : QListView(parent), m_model(model) {
    setObjectName(QStringLiteral("connectionLogList"));
    setModel(&model);
    setItemDelegate(ui::makeChild<LogRowDelegate>(this, *this));
    setUniformItemSizes(true);
    // The scroll value has to count pixels, because keepShownRows subtracts multiples of
    // kLogRowHeight from it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);

    // The glide animates the scroll bar's own value, so its steps also pass through the
    // valueChanged handler below.
    m_glide = ui::makeChild<QPropertyAnimation>(this, verticalScrollBar(), QByteArray("value"));
    m_glide->setDuration(kScrollToEndMs);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_glide->setEasingCurve(easeInOut);

    QScrollBar* bar = verticalScrollBar();
    // Only the user's scrolling decides whether the list follows, also while it holds still.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
        // With a maximum of 3600, a value of 3600 follows and 3599 does not. A list too short to
        // scroll has both at 0 and follows.
        if (!m_movingRows) m_following = bar->maximum() - bar->value() < 1;
    });
    // A list pinned to its end stays there as rows come and the window changes size.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        // A running glide owns the value; setting it here too would make the list jump.
        if (isFollowing() && m_glide->state() != QAbstractAnimation::Running) bar->setValue(bar->maximum());
    });
}

void ConnectionLogList::setRowContext(RowContext context) {
    m_context = std::move(context);
    // The list's own width decides compact, whatever the caller put there.
    m_context.compact = isCompact();
    viewport()->update();
}

bool ConnectionLogList::isBeingScrolled() const {
    return verticalScrollBar()->isSliderDown() || m_glide->state() == QAbstractAnimation::Running;
}

void ConnectionLogList::afterRebuild() {
    doItemsLayout();  // the scroll range for the new rows, before anything is measured
    QScrollBar* bar = verticalScrollBar();
    // Has to run before m_remembered is replaced, since the shift is counted from the item that
    // was newest at the previous rebuild.
    if (!isFollowing() && !isBeingScrolled()) keepShownRows();
    const ConnectionLogItem* newest = m_model.newest();
    m_remembered = newest ? std::optional<ConnectionLogItem>(*newest) : std::nullopt;
    if (isFollowing()) bar->setValue(bar->maximum());
}

void ConnectionLogList::setHolding(bool holding) {
    if (holding == m_holding) return;
    m_holding = holding;
    QScrollBar* bar = verticalScrollBar();
    // Holding leaves m_following as it was, so a list that followed before catches up here with
    // the rows that came meanwhile.
    if (!holding && m_following && !isBeingScrolled()) bar->setValue(bar->maximum());
}

bool ConnectionLogList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Enter) setHolding(true);
    else if (event->type() == QEvent::Leave) setHolding(false);
    return QListView::viewportEvent(event);
}

// In a full view each new item pushes the oldest out, so every row moves up one place: the
// scroll position moves up as many rows as items came since the last rebuild.
void ConnectionLogList::keepShownRows() {
    QScrollBar* bar = verticalScrollBar();
    const int rows = m_model.rowCount();
    // Below capacity, new rows are only appended and the shown ones keep their offsets.
    if (rows != LogRingBuffer::kCapacity || bar->value() < kLogRowHeight || !m_remembered) return;
    int found = -1;
    for (int row = rows - 1; row >= 0; --row) {
        if (*m_model.itemAt(row) == *m_remembered) {
            found = row;
            break;
        }
    }
    // With 1000 rows and the remembered item now at row 996, moved is 999 - 996 = 3 and the value
    // drops by three row heights. An item no longer found counts as a move of one row.
    const int moved = found < 0 ? 1 : rows - 1 - found;
    if (moved <= 0) return;
    m_movingRows = true;
    bar->setValue(bar->value() - moved * kLogRowHeight);
    m_movingRows = false;
}

void ConnectionLogList::animateToEnd() {
    if (!isVisible()) return;
    QScrollBar* bar = verticalScrollBar();
    m_glide->stop();
    // Both ends are read at each call, so a second request during a glide starts from where the
    // list stands now.
    m_glide->setStartValue(bar->value());
    m_glide->setEndValue(bar->maximum());
    m_glide->start();
}

std::optional<RowLayout> ConnectionLogList::rowLayout(int row) const {
    const ConnectionLogItem* item = m_model.itemAt(row);
    if (!item) return std::nullopt;
    m_widths.use(font());
    return layoutRow(*item, m_context, m_widths, visualRect(m_model.index(row)));
}

std::optional<ConnectionLogItem> ConnectionLogList::tappableItemAt(QPoint position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return std::nullopt;
    const std::optional<RowLayout> row = rowLayout(index.row());
    if (!row || !row->tapRect.contains(position)) return std::nullopt;
    // A copy, because the row may move or leave the view before the button is released.
    return *m_model.itemAt(index.row());
}

void ConnectionLogList::mousePressEvent(QMouseEvent* event) {
    // What was under the pointer now, whatever the rows do before the release.
    m_pressed = event->button() == Qt::LeftButton ? tappableItemAt(event->position().toPoint()) : std::nullopt;
    QListView::mousePressEvent(event);
}

void ConnectionLogList::mouseReleaseEvent(QMouseEvent* event) {
    // Emptying m_pressed gives one press at most one tap, and the local copy keeps the emitted
    // reference valid while the slots run. The release may be anywhere in the viewport, not just
    // on the same row.
    const std::optional<ConnectionLogItem> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && viewport()->rect().contains(event->position().toPoint())) {
        if (const auto* entry = std::get_if<ConnectionLogEntry>(&*pressed)) emit entryTapped(*entry);
        else if (const auto* reject = std::get_if<RejectLogEntry>(&*pressed)) emit rejectTapped(*reject);
    }
    QListView::mouseReleaseEvent(event);
}

void ConnectionLogList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    m_context.compact = isCompact();
}

} // namespace logs
