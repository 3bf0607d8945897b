#include "BusyIndicator.h"

#include <QPainter>

namespace ui {

BusyIndicator::BusyIndicator(int diameter, Look look, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_look(look) {
    setObjectName(QStringLiteral("busyIndicator"));
    if (m_look.fillsItsRoom) setMinimumSize(diameter, diameter);
    else setFixedSize(diameter, diameter);
    if (m_look.passesClicks) setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setInterval(50);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, m_look.ink), m_look.stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Inset by half the stroke, so the pen stays inside the circle's square.
    const qreal inset = m_look.stroke / 2.0 + 0.7;
    const QRectF box((width() - m_diameter) / 2.0 + inset, (height() - m_diameter) / 2.0 + inset,
                     m_diameter - 2 * inset, m_diameter - 2 * inset);
    painter.drawArc(box, -m_angle * 16, 270 * 16);  // sixteenths of a degree
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

} // namespace ui
