/*
 * Shows sets as wrapping chips and reports which one was clicked or what its menu asked for.
 * setChips keeps the chips twice: the model gets the painted form, while m_chips keeps the delete
 * and edit permissions that openMenu reads, and both share the same row numbers. A press starts a
 * timer, and either the release ends it as a choice or the timeout opens the menu. The list also
 * reports its full content height as its size hint, measured again whenever the view lays out its
 * chips.
 */
#include "SetChipList.h"

#include "EntryChipDelegate.h"
#include "EntryChipModel.h"

#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

namespace routing {

SetChipList::SetChipList(const settings::AppLocalizations& texts, QWidget* parent)
    : QListView(parent), m_model(ui::makeChild<EntryChipModel>(this)), m_texts(texts) {
    setModel(m_model);
    setItemDelegate(ui::makeChild<EntryChipDelegate>(this));
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    // The flag is set before the menu opens, so the release that ends a long press does not also
    // choose the chip. A press on empty space opens nothing.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = indexAt(m_pressPos);
        if (!index.isValid()) return;
        m_longPressed = true;
        openMenu(index.row(), viewport()->mapToGlobal(m_pressPos));
    });
}

// A chip that is not selected passes no text colour of its own. The colours come from the palette
// as it is at this call.
void SetChipList::setChips(const std::vector<SetChip>& chips) {
    m_chips = chips;
    const QPalette colours = palette();
    QList<EntryChip> painted;
    painted.reserve(static_cast<qsizetype>(chips.size()));
    for (const SetChip& chip : chips) {
        if (chip.isSelected) {
            painted.append({chip.text, colours.color(QPalette::Highlight), colours.color(QPalette::HighlightedText), false});
        } else {
            painted.append({chip.text, colours.color(QPalette::Button), std::nullopt, false});
        }
    }
    m_model->setChips(std::move(painted));
    updateGeometry();
}

QSize SetChipList::sizeHint() const {
    // As tall as the wrapped chips, so the page scrolls rather than this list.
    const int rows = m_model->rowCount();
    if (rows == 0) return {0, 0};
    // visualRect is relative to the visible part, so the scroll offset is added back to get the
    // full content height. A last chip ending at 61 with no scrolling gives 63.
    const QRect last = visualRect(m_model->index(rows - 1, 0));
    return {QListView::sizeHint().width(), last.bottom() + verticalOffset() + 2};
}

// A new width can wrap the chips differently and so change the height.
void SetChipList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateGeometry();
}

void SetChipList::updateGeometries() {
    QListView::updateGeometries();
    // The chips are laid out now: the height they need is known.
    const int height = sizeHint().height();
    // Only a changed height is announced. Without this check, asking for a new geometry could
    // bring on another layout and another request, over and over. The starting -1 matches no real
    // height.
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

void SetChipList::mousePressEvent(QMouseEvent* event) {
    m_longPressed = false;
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_longPress.start();
    }
    QListView::mousePressEvent(event);
}

// Stopping the timer first keeps a short click from opening the menu later. The chip under the
// release point is the one reported.
void SetChipList::mouseReleaseEvent(QMouseEvent* event) {
    m_longPress.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !m_longPressed && index.isValid()) emit chosen(index.row());
    QListView::mouseReleaseEvent(event);
}

void SetChipList::contextMenuEvent(QContextMenuEvent* event) {
    // indexAt expects viewport coordinates, so the global position is mapped to the viewport
    // first.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid()) openMenu(index.row(), event->globalPos());
    event->accept();
}

// Both the long press and the context menu event end here. The actions hold the row by value, and
// the menu deletes itself on closing. Its texts are read at each opening, which is why retranslate
// only has to swap m_texts.
void SetChipList::openMenu(int row, const QPoint& globalPos) {
    if (row < 0 || row >= static_cast<int>(m_chips.size())) return;
    const SetChip& chip = m_chips[static_cast<std::size_t>(row)];
    if (!chip.canDelete && !chip.canEdit) return;
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (chip.canDelete)
        menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), this,
                        [this, row] { emit deleteRequested(row); });
    if (chip.canEdit)
        menu->addAction(m_texts.text(QStringLiteral("编辑"), QStringLiteral("Edit")), this,
                        [this, row] { emit editRequested(row); });
    ui::popupMenuAt(*menu, globalPos);
    emit menuShown();
}

void SetChipList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // A style sheet sets the font when the list is polished, after the chips were first measured.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) scheduleDelayedItemsLayout();
}

} // namespace routing
