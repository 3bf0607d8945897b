#pragma once

#include <QProxyStyle>

class QMenu;

namespace nodes {

// For a menu whose every entry opens a submenu made only when the entry is reached: its entries
// are drawn with the submenu arrow before their submenus exist. The submenus take the style from
// it, but their own entries (plain choices) keep no arrow.
class SubmenuArrowStyle final : public QProxyStyle {
public:
    // Over the application's style.
    SubmenuArrowStyle();

    // Gives `menu` this style and its entries the arrow.
    void applyTo(QMenu& menu);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

} // namespace nodes
