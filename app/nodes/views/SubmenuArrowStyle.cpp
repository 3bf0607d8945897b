/*
 * Draws the plain entries of a marked menu as if they had submenus. applyTo marks the menu and
 * installs the style; drawing and measuring then both pass a changed copy of the item's option to
 * the base style, so the arrow is painted and room for it is reserved. The style must outlive the
 * menu, as setStyle does not take ownership.
 */
#include "SubmenuArrowStyle.h"

#include <QApplication>
#include <QMenu>
#include <QStyleOptionMenuItem>

#include <optional>

namespace nodes {
namespace {

const char* const kArrowsFor = "submenuArrowsForEntries";

// An enabled plain entry of the menu the style was applied to as one with a submenu; notes
// (disabled) and the entries of its submenus stay as they are.
std::optional<QStyleOptionMenuItem> withArrow(const QStyleOption* option, const QWidget* widget) {
    // The mark is a property of one widget, so a submenu that shares the style does not carry it.
    if (!widget || !widget->property(kArrowsFor).toBool()) return std::nullopt;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->menuItemType != QStyleOptionMenuItem::Normal || !(item->state & QStyle::State_Enabled))
        return std::nullopt;
    // The option belongs to the caller and is const, so the type is changed on a copy.
    QStyleOptionMenuItem shown(*item);
    shown.menuItemType = QStyleOptionMenuItem::SubMenu;
    return shown;
}

} // namespace

// Built from the style's name, which gives the proxy its own base instance; handing over the
// application's style object would make the proxy its owner.
SubmenuArrowStyle::SubmenuArrowStyle() : QProxyStyle(QApplication::style()->name()) {}

void SubmenuArrowStyle::applyTo(QMenu& menu) {
    menu.setProperty(kArrowsFor, true);
    menu.setStyle(this);
}

void SubmenuArrowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (element == CE_MenuItem) {
        if (const auto shown = withArrow(option, widget)) {
            QProxyStyle::drawControl(element, &*shown, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize SubmenuArrowStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const {
    if (type == CT_MenuItem) {
        // Must stay in step with drawControl, or the arrow would be drawn in space that was never
        // measured.
        if (const auto shown = withArrow(option, widget)) return QProxyStyle::sizeFromContents(type, &*shown, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

} // namespace nodes
