/*
 * Draws one clickable row from a layout of labels over a background it paints itself. The labels
 * carry the icon, texts and chevron, and paintEvent adds just the rounded fill of a selected or
 * hovered tile beneath them. Changes of selection or hover therefore end in update(), while a
 * palette change rebuilds the pixmaps, whose colour is fixed when they are made.
 */
#include "SettingTile.h"

#include "Card.h"
#include "MakeChild.h"
#include "SettingsIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace shell {

namespace {
// Each size serves both the label and the pixmap requested for it, so the two stay equal.
constexpr int kIconSize = 22;
constexpr int kChevronSize = 18;
} // namespace

SettingTile::SettingTile(const QString& icon, QWidget* parent) : QAbstractButton(parent), m_iconName(icon) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(14);
    // With no icon name, m_icon stays null, which paintIcons checks, and the row keeps no empty
    // space for it.
    if (!icon.isEmpty()) {
        m_icon = ui::makeChild<QLabel>(this);
        m_icon->setFixedSize(kIconSize, kIconSize);
        row->addWidget(m_icon);
    }
    auto texts = std::make_unique<QVBoxLayout>();
    texts->setSpacing(2);
    m_title = ui::makePlainLabel(this, QStringLiteral("tileTitle"));
    m_subtitle = ui::makePlainLabel(this, QStringLiteral("tileSubtitle"));
    m_subtitle->setProperty("hint", true);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts.release(), 1);
    m_chevron = ui::makeChild<QLabel>(this);
    m_chevron->setFixedSize(kChevronSize, kChevronSize);
    row->addWidget(m_chevron);
    setLayout(row.release());
    paintIcons();
}

void SettingTile::setTitle(const QString& title) { m_title->setText(title); }

QString SettingTile::title() const { return m_title->text(); }

void SettingTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString SettingTile::subtitle() const { return m_subtitle->text(); }

void SettingTile::setSelected(bool selected) {
    // Spares a repaint: the entry list calls this on all its tiles whenever the selection changes,
    // though few of them differ.
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void SettingTile::paintEvent(QPaintEvent*) {
    // A tile that is neither selected nor hovered paints nothing, so its parent's background shows
    // through.
    if (!m_selected && !underMouse()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Selection wins over hover: a selected tile under the mouse keeps the Light fill. Hover alone
    // uses Mid at alpha 90 of 255, about 35 percent.
    QColor fill = palette().color(m_selected ? QPalette::Light : QPalette::Mid);
    if (!m_selected) fill.setAlpha(90);
    painter.setBrush(fill);
    // Leaves a margin of 2 at the left and right and 1 above and below, so a 200 by 40 tile gets a
    // fill of 196 by 38.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 10, 10);
}

// The icons take the ink of the theme, also after a switch.
void SettingTile::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

// paintEvent reads underMouse(), so entering and leaving must each request a repaint for the hover
// fill to appear and go.
void SettingTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void SettingTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void SettingTile::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    if (m_icon) m_icon->setPixmap(settingsPixmap(m_iconName, ink, kIconSize));
    m_chevron->setPixmap(settingsPixmap(QStringLiteral("chevron_right"), palette().color(QPalette::PlaceholderText),
                                        kChevronSize));
}

} // namespace shell
