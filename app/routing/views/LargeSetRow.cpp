/*
 * Draws one large set as a card with three lines of text and a delete button, and reports clicks
 * as signals without acting on them. The built-in flag, fixed at construction, governs the cursor,
 * the delete button and the mouse handling alike, so such a row emits neither signal through user
 * input.
 */
#include "LargeSetRow.h"

#include "Card.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

LargeSetRow::LargeSetRow(const QString& title, const QString& includeLine, const QString& excludeLine,
                         bool isBuiltIn, const QString& deleteTip, QWidget* parent)
    : QFrame(parent), m_isBuiltIn(isBuiltIn), m_title(ui::makePlainLabel(this, QStringLiteral("largeSetTitle"))),
      m_include(ui::makePlainLabel(this)), m_exclude(ui::makePlainLabel(this)),
      m_delete(ui::makeChild<QPushButton>(this, QStringLiteral("✕"))) {
    setObjectName(QStringLiteral("largeSetRow"));
    setProperty("card", true);
    if (!isBuiltIn) setCursor(Qt::PointingHandCursor);
    auto* row = ui::makeChild<QHBoxLayout>(this);
    row->setContentsMargins(12, 6, 6, 6);
    // Has no parent yet, so the unique_ptr owns it until addLayout() takes it over through
    // release().
    auto text = std::make_unique<QVBoxLayout>();
    text->setSpacing(2);
    m_title->setText(title);
    m_include->setText(includeLine);
    m_include->setProperty("hint", true);
    m_include->setWordWrap(true);
    m_exclude->setText(excludeLine);
    m_exclude->setProperty("hint", true);
    m_exclude->setWordWrap(true);
    text->addWidget(m_title);
    text->addWidget(m_include);
    text->addWidget(m_exclude);
    row->addLayout(text.release(), 1);
    m_delete->setObjectName(QStringLiteral("largeSetDelete"));
    m_delete->setToolTip(deleteTip);
    m_delete->setFixedSize(32, 32);
    m_delete->setEnabled(!isBuiltIn);
    connect(m_delete, &QPushButton::clicked, this, &LargeSetRow::deleteClicked);
    row->addWidget(m_delete);
}

QString LargeSetRow::title() const { return m_title->text(); }
QString LargeSetRow::includeLine() const { return m_include->text(); }
QString LargeSetRow::excludeLine() const { return m_exclude->text(); }

// A click counts on release, and only inside the row, so dragging off before letting go cancels
// it: in a row 40 pixels high, a release at y = 45 emits nothing. Other buttons and built-in rows
// fall through to the base class.
void LargeSetRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_isBuiltIn && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace routing
