/*
 * Draws a three-quarter arc whose start moves on with each timer tick; the show and hide events
 * start and stop the timer, so a hidden circle asks for no repaints.
 */
#include "ProgressCircle.h"

#include <QPainter>

namespace nodes {

ProgressCircle::ProgressCircle(int size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("progressCircle"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms: 12 ticks, about 0.6 s, make a full turn, and the modulo takes
        // 330 back to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, QPalette::ButtonText), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts positive angles counter-clockwise, so the minus sign makes the arc turn clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);  // sixteenths of a degree
}

void ProgressCircle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressCircle::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace nodes
