/*
 * Draws a three-quarter arc that a timer turns while the widget is shown.
 */
#include "Spinner.h"

#include <QPainter>

namespace servers {

Spinner::Spinner(int diameter, int stroke, QWidget* parent) : QWidget(parent), m_diameter(diameter), m_stroke(stroke) {
    m_turn.setInterval(50);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // Steps of 30 degrees every 50 ms make a full turn in 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Inset by half the stroke, so the line's outer edge spans m_diameter.
    const QRectF box((width() - m_diameter) / 2.0 + m_stroke / 2.0, (height() - m_diameter) / 2.0 + m_stroke / 2.0,
                     m_diameter - m_stroke, m_diameter - m_stroke);
    // Angles are in sixteenths of a degree; the falling start angle turns the arc clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

} // namespace servers
