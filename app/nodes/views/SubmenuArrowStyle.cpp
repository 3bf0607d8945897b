#include "SubmenuArrowStyle.h"

#include <QApplication>
#include <QStyleOptionMenuItem>

#include <optional>

namespace nodes {
namespace {

// An enabled plain entry as one with a submenu; notes (disabled) stay as they are.
std::optional<QStyleOptionMenuItem> withArrow(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->menuItemType != QStyleOptionMenuItem::Normal || !(item->state & QStyle::State_Enabled))
        return std::nullopt;
    QStyleOptionMenuItem shown(*item);
    shown.menuItemType = QStyleOptionMenuItem::SubMenu;
    return shown;
}

} // namespace

SubmenuArrowStyle::SubmenuArrowStyle() : QProxyStyle(QApplication::style()->name()) {}

void SubmenuArrowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (element == CE_MenuItem) {
        if (const auto shown = withArrow(option)) {
            QProxyStyle::drawControl(element, &*shown, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize SubmenuArrowStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const {
    if (type == CT_MenuItem) {
        if (const auto shown = withArrow(option)) return QProxyStyle::sizeFromContents(type, &*shown, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

} // namespace nodes
