#include "MenuPlacement.h"

#include "MakeChild.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// One side of a rectangle: from `lo` up to, not including, `hi`.
struct Span {
    int lo;
    int hi;
    int length() const { return hi - lo; }
};

int placeAlong(int at, int size, Span anchor, Span window, Span screen) {
    const Span shared{std::max(window.lo, screen.lo), std::min(window.hi, screen.hi)};
    const Span bounds = size <= shared.length() ? shared : screen;
    const auto inside = [&](int start) { return start >= bounds.lo && start + size <= bounds.hi; };
    if (inside(at)) return at;
    if (at >= anchor.hi - 1 && inside(anchor.lo - size)) return anchor.lo - size;
    return std::clamp(at, bounds.lo, std::max(bounds.lo, bounds.hi - size));
}

Span across(const QRect& r) { return {r.left(), r.left() + r.width()}; }
Span down(const QRect& r) { return {r.top(), r.top() + r.height()}; }

// The window a menu belongs to: the program's window under the dialogs and menus it opens from;
// none for a menu of its own, such as the tray's.
QWidget* hostWindow(const QMenu& menu) {
    QWidget* window = menu.parentWidget() ? menu.parentWidget()->window() : nullptr;
    while (window && window->parentWidget()) window = window->parentWidget()->window();
    return window;
}

QRect globalRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// Moves its menu in place each time it shows or grows, after Qt has put it somewhere, and hands
// itself on to the submenus it opens.
class MenuKeeper final : public QObject {
public:
    explicit MenuKeeper(QMenu* menu) : QObject(menu), m_menu(*menu) { menu->installEventFilter(this); }

    void setAnchor(QWidget* button) { m_button = button; }
    void setPoint(std::optional<QPoint> point) { m_point = point; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_menu && (event->type() == QEvent::Show ||
                                   (event->type() == QEvent::Resize && m_menu.isVisible()))) {
            place();
            keepSubmenus();
        }
        return false;
    }

private:
    QRect anchor() const {
        if (m_button) return globalRect(*m_button);
        if (auto* outer = qobject_cast<QMenu*>(m_menu.parentWidget()); outer && outer->isVisible())
            return outer->geometry();
        return QRect(m_point.value_or(m_menu.pos()), QSize(1, 1));
    }

    void place() {
        QWidget* window = hostWindow(m_menu);
        if (!window || !window->screen()) return;
        const QRect wanted = m_menu.geometry();
        const QRect placed = placeMenu(wanted, anchor(), globalRect(*window), window->screen()->availableGeometry());
        if (placed.topLeft() != wanted.topLeft()) m_menu.move(placed.topLeft());
    }

    void keepSubmenus();

    QMenu& m_menu;
    QPointer<QWidget> m_button;
    std::optional<QPoint> m_point;
};

MenuKeeper& keeperOf(QMenu& menu) {
    // Without a meta-object of its own it cannot be found by findChild, which would take any child.
    for (QObject* child : menu.children())
        if (auto* kept = dynamic_cast<MenuKeeper*>(child)) return *kept;
    return *makeChild<MenuKeeper>(&menu);
}

void MenuKeeper::keepSubmenus() {
    // Submenus may be made as their menu is about to show, so they are looked for now.
    for (QAction* action : m_menu.actions())
        if (QMenu* submenu = action->menu()) keeperOf(*submenu);
}

} // namespace

QRect placeMenu(const QRect& wanted, const QRect& anchor, const QRect& window, const QRect& screen) {
    const int x = placeAlong(wanted.x(), wanted.width(), across(anchor), across(window), across(screen));
    const int y = placeAlong(wanted.y(), wanted.height(), down(anchor), down(window), down(screen));
    return QRect(QPoint(x, y), wanted.size());
}

void setButtonMenu(QToolButton& button, QMenu& menu) {
    keeperOf(menu).setAnchor(&button);
    button.setMenu(&menu);
}

void popupMenuBelow(QMenu& menu, QWidget& anchor) {
    keeperOf(menu).setAnchor(&anchor);
    menu.popup(anchor.mapToGlobal(QPoint(0, anchor.height())));
}

void popupMenuAt(QMenu& menu, QPoint globalPos) {
    MenuKeeper& keeper = keeperOf(menu);
    keeper.setAnchor(nullptr);
    keeper.setPoint(globalPos);
    menu.popup(globalPos);
}

} // namespace ui
