/*
 * Turns pointer, long-press and keyboard input on a wrapping list of chips into signals that its
 * owner acts on. Chips come whole through setChips or on demand through setLazyChips; either way
 * the list keeps them without the add chip, so setTrailingAdd can rebuild the model's rows from
 * what is kept. The rows in the signals are model rows, and the add chip, when on, is the last of
 * them. Menu, double click and long press find their chip through deletableRowAt, which turns down
 * label chips and the add chip alike.
 */
#include "EntryChipList.h"

#include "EntryChipDelegate.h"
#include "EntryChipModel.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

namespace routing {

EntryChipList::EntryChipList(const settings::AppLocalizations& texts, QWidget* parent)
    : QListView(parent), m_model(ui::makeChild<EntryChipModel>(this)), m_texts(texts) {
    setModel(m_model);
    setItemDelegate(ui::makeChild<EntryChipDelegate>(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Laid out in batches of about a screen, so a set of a hundred thousand entries paints its
    // first chips before the rest is measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(250);
    // Without selection a click still moves the current index, and that is what the Delete key and
    // the keyboard's menu work on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    // The chip is looked up when the timer fires, not at the press, so a list replaced during the
    // hold gives the row now at that point, or none.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const int row = deletableRowAt(m_pressPos);
        if (row >= 0) openMenu(row, viewport()->mapToGlobal(m_pressPos));
    });
}

void EntryChipList::setChips(QList<EntryChip> chips) {
    // Cleared first: setTrailingAdd takes a set m_lazy as the sign that the lazy list is the one
    // shown.
    m_lazy.reset();
    m_chips = std::move(chips);
    // The add chip goes into this copy only. In m_chips it would be there again at the next
    // setTrailingAdd, which would then append a second one.
    QList<EntryChip> shown = m_chips;
    if (m_trailingAdd) shown.append(addChip());
    m_model->setChips(std::move(shown));
}

void EntryChipList::setLazyChips(LazyChips chips) {
    m_chips.clear();
    m_lazy = std::make_shared<const LazyChips>(std::move(chips));
    if (!m_trailingAdd) {
        m_model->setLazyChips(*m_lazy);
        return;
    }
    const int count = m_lazy->count;
    // With a count of 3 the model gets 4 rows: 0 to 2 are asked of the lazy list and row 3 is the
    // add chip. The function holds its own share of the list, so it stays usable after m_lazy
    // moves on to another.
    m_model->setLazyChips(LazyChips{count + 1, [lazy = m_lazy, count, add = addChip()](int row) {
                                    return row == count ? add : lazy->chipAt(row);
                                }});
}

void EntryChipList::setTrailingAdd(bool on) {
    m_trailingAdd = on;
    if (m_lazy) {
        LazyChips chips = *m_lazy;
        setLazyChips(std::move(chips));
    } else {
        setChips(m_chips);
    }
}

EntryChip EntryChipList::addChip() const {
    // Not deletable, so deletableRowAt gives -1 for it and the Delete key passes it by;
    // mouseReleaseEvent knows it by isAdd.
    return {QStringLiteral("+"), palette().color(QPalette::Button), std::nullopt, false, true};
}

int EntryChipList::deletableRowAt(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid()) return -1;
    return m_model->chipAt(index.row()).deletable ? index.row() : -1;
}

void EntryChipList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_longPress.start();
    }
    QListView::mousePressEvent(event);
}

void EntryChipList::mouseMoveEvent(QMouseEvent* event) {
    // A drag is a scroll, not a long press.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        m_longPress.stop();
    }
    QListView::mouseMoveEvent(event);
}

void EntryChipList::mouseReleaseEvent(QMouseEvent* event) {
    // A release before the interval is over makes it a plain click, with no menu.
    m_longPress.stop();
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && m_model->chipAt(index.row()).isAdd) {
            emit addRequested();
            event->accept();
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

void EntryChipList::mouseDoubleClickEvent(QMouseEvent* event) {
    m_longPress.stop();
    if (event->button() == Qt::LeftButton) {
        const int row = deletableRowAt(event->position().toPoint());
        if (row >= 0) {
            emit deleteRequested(row);
            return;
        }
    }
    QListView::mouseDoubleClickEvent(event);
}

void EntryChipList::keyPressEvent(QKeyEvent* event) {
    const bool remove = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // The index is tested before chipAt, which checks no row itself: an invalid index would ask it
    // for row -1.
    if (remove && currentIndex().isValid() && m_model->chipAt(currentIndex().row()).deletable) {
        emit deleteRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void EntryChipList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard, the menu is the current chip's.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()
                          ? visualRect(currentIndex()).center()
                          : viewport()->mapFromGlobal(event->globalPos());
    // Both ways of finding the point give viewport coordinates, as indexAt needs; openMenu wants
    // them global again.
    const int row = deletableRowAt(at);
    if (row >= 0) openMenu(row, viewport()->mapToGlobal(at));
    // Accepted also where no menu opens, so the event does not go on to the parent widget.
    event->accept();
}

void EntryChipList::openMenu(int row, const QPoint& globalPos) {
    // Owned by this list and gone when it closes.
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), this,
                    [this, row] { emit deleteRequested(row); });
    ui::popupMenuAt(*menu, globalPos);
    emit menuShown();
}

void EntryChipList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // A style sheet sets the font when the list is polished, after the chips were first measured.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) scheduleDelayedItemsLayout();
}

} // namespace routing
