/*
 * Draws one coloured text chip and turns three gestures into a delete. A left press starts a
 * single-shot timer that a release or double click stops; if it runs out, openMenu opens at the
 * press point, as it does for a context menu event. The menu's action and a left double click both
 * end in the callback given at construction.
 */
#include "RemovableEntry.h"

#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

namespace routing {

RemovableEntry::RemovableEntry(const QString& text, const QColor& background, std::optional<QColor> textColor,
                               std::function<void()> onDelete, const settings::AppLocalizations& texts,
                               QWidget* parent)
    : QLabel(parent), m_onDelete(std::move(onDelete)), m_texts(texts) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContentsMargins(8, 4, 8, 4);
    setAutoFillBackground(false);
    // In a style sheet "--" stands for the "::" of a namespaced class. HexArgb keeps the alpha, so
    // half-transparent red becomes "#80ff0000".
    QString style = QStringLiteral("routing--RemovableEntry { background: %1; border: none; border-radius: 5px; }")
                        .arg(background.name(QColor::HexArgb));
    if (textColor) {
        style += QStringLiteral(" routing--RemovableEntry { color: %1; }").arg(textColor->name(QColor::HexArgb));
    }
    setStyleSheet(style);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_longPress, &QTimer::timeout, this, [this] { openMenu(mapToGlobal(m_pressPos)); });
}

void RemovableEntry::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_longPress.start();
    }
    QLabel::mousePressEvent(event);
}

void RemovableEntry::mouseReleaseEvent(QMouseEvent* event) {
    m_longPress.stop();
    QLabel::mouseReleaseEvent(event);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so no new long
// press starts. After a delete it returns without the base call, since the chip may no longer
// exist.
void RemovableEntry::mouseDoubleClickEvent(QMouseEvent* event) {
    m_longPress.stop();
    if (m_onDelete && event->button() == Qt::LeftButton) {
        // Copied first: the delete may end this chip's list and the chip with it.
        auto onDelete = m_onDelete;
        onDelete();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

void RemovableEntry::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
    event->accept();
}

void RemovableEntry::openMenu(const QPoint& globalPos) {
    // A label chip's menu would be empty: there is nothing to open.
    if (!m_onDelete) return;
    // Owned by this chip and gone when it closes.
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The action's lambda holds its own copy, because m_onDelete goes away if the delete destroys
    // the chip.
    auto onDelete = m_onDelete;
    menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), this,
                    [onDelete] { onDelete(); });
    ui::popupMenuAt(*menu, globalPos);
    emit menuShown();
}

} // namespace routing
