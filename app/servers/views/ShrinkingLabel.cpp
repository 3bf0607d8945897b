/*
 * Fits one line to the label's width on new text, resizing and font changes, by shrinking the font
 * first and eliding last.
 */
#include "ShrinkingLabel.h"

#include <QEvent>

namespace servers {

ShrinkingLabel::ShrinkingLabel(qreal leastPointSize, QWidget* parent) : QLabel(parent), m_least(leastPointSize) {
    setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ShrinkingLabel::setFullText(const QString& text) {
    m_text = text;
    fit();
}

void ShrinkingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ShrinkingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void ShrinkingLabel::fit() {
    // setFont() below sends a FontChange that calls fit() again; the flag stops that recursion.
    if (m_fitting) return;
    m_fitting = true;
    // The label's own font is already shrunk and could not grow back.
    QFont font = parentWidget() ? parentWidget()->font() : QLabel::font();
    const qreal largest = std::max(font.pointSizeF(), m_least);
    qreal size = largest;
    font.setPointSizeF(size);
    while (size > m_least && QFontMetricsF(font).horizontalAdvance(m_text) > width()) {
        // From 10 with a least size of 8.75 this gives 9.5, 9, 8.75.
        size = std::max(m_least, size - 0.5);
        font.setPointSizeF(size);
    }
    setFont(font);
    setText(QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width()));
    m_fitting = false;
}

} // namespace servers
