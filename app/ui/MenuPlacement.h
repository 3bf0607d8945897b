#pragma once

#include <QRect>

class QMenu;
class QPoint;
class QToolButton;
class QWidget;

namespace ui {

// Where a menu that Qt put at `wanted` opens instead: inside `window` along each side it fits
// there, else inside `screen`. One that opened past its anchor's end (below the button, right of
// the parent menu or the pointer) and does not fit turns to the anchor's other side first.
QRect placeMenu(const QRect& wanted, const QRect& anchor, const QRect& window, const QRect& screen);

// Gives `button` `menu`, which then opens below the button (above it when there is no room) and
// inside the window, as every menu of the program does; so do the submenus it opens. Such a menu
// is never wider than the window (nor the screen): an entry too long for it, a node's name, is
// cut with an ellipsis and shows whole in its tooltip.
void setButtonMenu(QToolButton& button, QMenu& menu);
// Opens `menu` below `anchor`, as a button's menu opens, for a button that makes its menu when
// pressed.
void popupMenuBelow(QMenu& menu, QWidget& anchor);
// Opens `menu` at `globalPos`, a context menu's place, inside the window.
void popupMenuAt(QMenu& menu, QPoint globalPos);

} // namespace ui
