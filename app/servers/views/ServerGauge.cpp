#include "ServerGauge.h"

#include <QPainter>

namespace servers {
namespace {

constexpr int kLabelGap = 4;

QFont labelFont(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

ServerGauge::ServerGauge(int radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ServerGauge::setLabel(const QString& label) {
    m_label = label;
    update();
}

void ServerGauge::setFigure(GaugeFigure figure) {
    m_figure = figure;
    update();
}

QString ServerGauge::valueText() const { return QStringLiteral("%1%").arg(m_figure.percent); }

QColor ServerGauge::arcColor() const {
    switch (gaugeLevel(m_figure.percent)) {
    case GaugeLevel::high: return QColor(0xE5, 0x39, 0x35);
    case GaugeLevel::raised: return QColor(0xFB, 0x8C, 0x00);
    case GaugeLevel::low: break;
    }
    return QColor(0x43, 0xA0, 0x47);
}

int ServerGauge::labelHeight() const { return QFontMetrics(labelFont(font())).height(); }

QSize ServerGauge::sizeHint() const {
    const int diameter = 2 * m_radius + kLineWidth;
    return {diameter, labelHeight() + kLabelGap + diameter};
}

void ServerGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont(font()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), labelHeight()), Qt::AlignHCenter | Qt::AlignTop, m_label);

    const QRectF circle((width() - 2 * m_radius) / 2.0, labelHeight() + kLabelGap + kLineWidth / 2.0, 2.0 * m_radius,
                        2.0 * m_radius);
    QPen track(palette().color(QPalette::Midlight), kLineWidth);
    painter.setPen(track);
    painter.drawEllipse(circle);
    if (m_figure.fraction > 0) {
        QPen arc(arcColor(), kLineWidth);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // From 180 degrees, clockwise (Qt counts sixteenths of a degree, counter-clockwise).
        painter.drawArc(circle, 180 * 16, -static_cast<int>(m_figure.fraction * 360 * 16));
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(circle, Qt::AlignCenter, valueText());
}

} // namespace servers
