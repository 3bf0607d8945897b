#include "ConnectButton.h"

#include "Assets.h"
#include "ConnectionHolder.h"

#include <QPainter>

namespace shell {

namespace {
int diameterOf(ConnectButtonSize size) {
    switch (size) {
    case ConnectButtonSize::small: return 40;
    case ConnectButtonSize::regular: return 56;
    case ConnectButtonSize::large: return 64;
    }
    return 56;
}
} // namespace

ConnectButton::ConnectButton(ConnectionHolder& holder, ConnectButtonSize size, const settings::AppLocalizations& texts,
                             QWidget* parent)
    : QAbstractButton(parent), m_holder(holder), m_size(size), m_texts(texts) {
    setObjectName(QStringLiteral("connectButton"));
    setCursor(Qt::PointingHandCursor);
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &ConnectButton::onClicked);
    applyStatus(holder.state().status);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyStatus(s.status); });
    setFixedSize(sizeHint());
}

QSize ConnectButton::sizeHint() const {
    const int d = diameterOf(m_size);
    return m_size == ConnectButtonSize::large ? QSize(104, d + 26) : QSize(d, d);
}

void ConnectButton::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    applyStatus(m_status);
}

QString ConnectButton::label() const { return m_texts.text(m_model.labelZh, m_model.labelEn); }

void ConnectButton::applyStatus(core::XStatus status) {
    m_status = status;
    m_model = connectButtonModel(status);
    setEnabled(m_model.action != ConnectAction::none);
    setToolTip(label());
    setAccessibleName(label());
    if (m_model.busy) {
        if (!m_spin.isActive()) m_spin.start();
    } else {
        m_spin.stop();
    }
    update();
}

void ConnectButton::onClicked() {
    // Read the status again: a click queued behind a state change must not act on the old one.
    switch (connectButtonModel(m_status).action) {
    case ConnectAction::connect: m_holder.add(core::ConnectRequested{}); break;
    case ConnectAction::disconnect: m_holder.add(core::DisconnectRequested{}); break;
    case ConnectAction::none: break;
    }
}

void ConnectButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = diameterOf(m_size);
    const QRectF circle((width() - d) / 2.0, 0, d, d);
    const bool connected = m_status == core::XStatus::connected;
    const QColor fill = connected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Light);
    const QColor ink = connected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Highlight);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    const qreal inner = d * 0.42;
    const QRectF iconRect(circle.center().x() - inner / 2, circle.center().y() - inner / 2, inner, inner);
    if (m_model.busy) {
        // 12 by 12 progress indicators elsewhere; here it fills the button's face.
        QPen pen(ink, 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(iconRect, -m_angle * 16, 270 * 16);
    } else {
        const QString icon = m_status == core::XStatus::connected ? QStringLiteral("stop")
                             : m_status == core::XStatus::unknown ? QStringLiteral("help")
                                                                  : QStringLiteral("power");
        QColor color = ink;
        if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::WindowText);
        ui::assetIcon(icon, color, qRound(inner)).paint(&p, iconRect.toRect());
    }
    if (m_size == ConnectButtonSize::large) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(0, d + 4, width(), 22), Qt::AlignCenter, label());
    }
}

} // namespace shell
