/*
 * Shows one hop and keeps three things in step: the hop's own expanded state, the form widget
 * behind m_form, and the header. A click on the toggle goes through setExpanded, which asks the
 * hop first and touches the widgets only once it agrees. refresh runs the other way, from the hop
 * to the widgets, after something else has changed the hop. The tile never alters the path itself:
 * removing, moving and dragging only hand out the hop's key, as a signal or as drag data.
 */
#include "ChainNodeTile.h"

#include "DiscardWidget.h"
#include "NodeViewIcons.h"
#include "OutboundFormView.h"

#include "ChainHop.h"
#include "OutboundForm.h"

#include "NodeTexts.h"

#include "AppError.h"
#include "Card.h"
#include "MakeChild.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {

ChainNodeTile::ChainNodeTile(ChainHop& hop, const settings::AppLocalizations& texts, QWidget* parent)
    : QFrame(parent), m_hop(hop), m_key(hop.key()), m_texts(texts) {
    setObjectName(QStringLiteral("chainNodeTile"));
    setProperty("card", true);
    auto body = std::make_unique<QVBoxLayout>();
    body->setContentsMargins(8, 6, 8, 6);
    m_body = body.get();
    setLayout(body.release());

    auto header = std::make_unique<QHBoxLayout>();
    m_handle = ui::makeChild<IconView>(this, nodeViewIcon(QStringLiteral("drag"), palette().color(QPalette::PlaceholderText)), 20);
    m_handle->setObjectName(QStringLiteral("hopDragHandle"));
    m_handle->setCursor(Qt::OpenHandCursor);
    // Lets the handle take the keyboard focus; without it the Alt+arrow presses that eventFilter
    // waits for would not reach it.
    m_handle->setFocusPolicy(Qt::StrongFocus);
    m_handle->installEventFilter(this);
    m_handle->setToolTip(m_texts.text(QStringLiteral("拖动以调整顺序"), QStringLiteral("Drag to reorder")));
    header->addWidget(m_handle);
    auto* remove = ui::makeChild<QToolButton>(this);
    remove->setObjectName(QStringLiteral("hopRemove"));
    remove->setProperty("flat", true);
    remove->setIcon(nodeViewIcon(QStringLiteral("delete"), palette().color(QPalette::Text)));
    remove->setToolTip(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    // The receiver may discard this tile while the signal is still being emitted, which works
    // because discardWidget puts the deletion off.
    connect(remove, &QToolButton::clicked, this, [this] { emit removeWanted(m_key); });
    header->addWidget(remove);
    auto names = std::make_unique<QVBoxLayout>();
    names->setSpacing(2);
    m_title = ui::makePlainLabel(this, QStringLiteral("hopTitle"));
    m_title->setWordWrap(false);
    names->addWidget(m_title);
    m_summary = ui::makePlainLabel(this, QStringLiteral("hopSummary"));
    m_summary->setProperty("hint", true);
    names->addWidget(m_summary);
    // The stretch of 1 gives the names all spare width, which pushes the toggle to the right edge.
    header->addLayout(names.release(), 1);
    m_toggle = ui::makeChild<QToolButton>(this);
    m_toggle->setObjectName(QStringLiteral("hopToggle"));
    m_toggle->setProperty("flat", true);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    header->addWidget(m_toggle);
    m_body->addLayout(header.release());
    m_note = ui::makePlainLabel(this, QStringLiteral("hopNote"));
    m_note->setStyleSheet(QStringLiteral("color: #d83b3b; font-size: 12px;"));
    m_note->hide();
    m_body->addWidget(m_note);
    // A hop that is already expanded in the model gets its form here, since m_form is still null.
    refresh();
}

// Asking for the state the tile already has succeeds and does nothing. On failure the tile stays
// as it was, and the reason shows in the note when opening or in the form when closing.
bool ChainNodeTile::setExpanded(bool expanded) {
    if (expanded == isExpanded()) return true;
    if (expanded) {
        try {
            // Must come before openForm, which dereferences the hop's form. When it throws, m_form
            // is still null, so the tile still counts as collapsed.
            m_hop.expand();
        } catch (const engine::AppError& e) {
            m_note->setText(e.text());
            m_note->show();
            return false;
        }
        openForm();
        return true;
    }
    if (!m_hop.collapse(m_texts)) {
        // m_form is set here: the first check let a request to close through only because
        // isExpanded() was true.
        m_form->showErrors(m_hop.errors());
        return false;
    }
    closeForm();
    return true;
}

// Opens a form that the hop has and the tile lacks, before the errors are handed to it. It does
// not close a form; that goes through setExpanded.
void ChainNodeTile::refresh() {
    if (m_hop.isExpanded() && !m_form) openForm();
    if (m_form) m_form->showErrors(m_hop.errors());
    if (!m_hop.isExpanded() && !m_hop.errors().isEmpty()) {
        // Only a protocol the form cannot open leaves a failing hop closed.
        m_note->setText(m_hop.errors().all().value(0).message);
        m_note->show();
    }
    showHeader();
}

// Reads everything afresh from the hop, so it can be called after any change, such as each edit of
// the name in the form.
void ChainNodeTile::showHeader() {
    const QString name = m_hop.name();
    m_title->setText(name.isEmpty() ? m_texts.text(QStringLiteral("未命名"), QStringLiteral("Unnamed")) : name);
    // A disabled label is drawn greyed, which sets the placeholder apart from a hop really named
    // that way.
    m_title->setEnabled(!name.isEmpty());
    m_summary->setText(m_hop.node() ? transportSummary(*m_hop.node()) : QString());
    m_summary->setVisible(!m_summary->text().isEmpty());
    // Depends on m_form, so openForm and closeForm both set that pointer before they call this
    // method.
    const bool open = isExpanded();
    m_toggle->setIcon(nodeViewIcon(open ? QStringLiteral("collapse") : QStringLiteral("expand"), palette().color(QPalette::Text)));
    m_toggle->setToolTip(open ? m_texts.text(QStringLiteral("收起"), QStringLiteral("Collapse"))
                              : m_texts.text(QStringLiteral("展开"), QStringLiteral("Expand")));
}

// The hop must be expanded already. Any note left by an earlier failed attempt is hidden first.
void ChainNodeTile::openForm() {
    m_note->hide();
    m_form = ui::makeChild<OutboundFormView>(this, *m_hop.form(), m_texts);
    connect(m_form, &OutboundFormView::nameEdited, this, [this] { showHeader(); });
    m_body->addWidget(m_form);
    showHeader();
}

void ChainNodeTile::closeForm() {
    // The widget is only scheduled for deletion, so m_form has to be cleared by hand for
    // isExpanded() to turn false.
    discardWidget(*m_form);
    m_form = nullptr;
    showHeader();
}

bool ChainNodeTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_handle || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be Alt alone: Alt+Shift+Up returns false and goes on to the handle as an
    // ordinary key.
    if (key->modifiers() != Qt::AltModifier || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)) return false;
    emit moveWanted(m_key, key->key() == Qt::Key_Up ? -1 : 1);
    return true;
}

void ChainNodeTile::mousePressEvent(QMouseEvent* event) {
    // The handle's geometry and the event position are both in the tile's coordinates, so they
    // compare directly.
    m_isPressedOnHandle = event->button() == Qt::LeftButton && m_handle->geometry().contains(event->position().toPoint());
    m_pressedAt = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void ChainNodeTile::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only after a left press on the handle and enough travel. With a start distance
    // of 10, going from (5, 5) to (9, 10) counts 4 + 5 = 9 and is still a click; reaching (10, 10)
    // counts 10 and drags.
    if (!m_isPressedOnHandle || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec(), which does not return until the drag ends, so one press starts at
    // most one drag.
    m_isPressedOnHandle = false;
    auto mime = std::make_unique<QMimeData>();
    // The key travels as decimal text, 12 as "12", and draggedKey in the editor parses it back.
    mime->setData(QString::fromLatin1(kDragMimeType), QByteArray::number(m_key));
    auto* drag = ui::makeChild<QDrag>(this);
    drag->setMimeData(mime.release());  // owned by the drag
    // Only the top 60 pixels are pictured, so an open tile 300 high drags as a strip of 60 while
    // one 48 high is shown whole.
    drag->setPixmap(grab(QRect(QPoint(0, 0), QSize(width(), std::min(height(), 60)))));
    drag->exec(Qt::MoveAction);
}

} // namespace nodes
