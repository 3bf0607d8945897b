/*
 * A timer advances an angle and asks for a repaint, and the paint handler draws the arc from that
 * angle. Show and hide events start and stop the timer, so a hidden spinner costs no wakeups.
 */
#include "DeploySpinner.h"

#include <QPainter>

namespace servers {

DeploySpinner::DeploySpinner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deploySpinner"));
    setFixedSize(12, 12);
    m_turn.setInterval(50);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // Twelve steps of 50 ms make a turn in 600 ms; 330 wraps to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void DeploySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negated start turns
    // clockwise. The inset of 1 leaves room for half the stroke.
    painter.drawArc(QRectF(1, 1, 10, 10), -m_angle * 16, 270 * 16);
}

void DeploySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void DeploySpinner::hideEvent(QHideEvent* event) {
    m_turn.stop();
    QWidget::hideEvent(event);
}

} // namespace servers
