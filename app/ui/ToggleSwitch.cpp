#include "ToggleSwitch.h"

#include <QPainter>

namespace ui {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggledByUser(!m_on); });
}

void ToggleSwitch::setOn(bool on) {
    m_on = on;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 6;
    const qreal x = m_on ? track.right() - 3 - d : track.left() + 3;
    p.setBrush(m_on ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Base));
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

} // namespace ui
