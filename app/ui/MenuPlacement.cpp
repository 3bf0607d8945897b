#include "MenuPlacement.h"

#include "MakeChild.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

// A menu is never wider than the part of its window on the screen, nor than the screen; a narrow
// window still leaves it this.
constexpr int kLeastMenuWidth = 320;

// An entry's text as the menu shows it ("&&" one "&", a lone "&" marks a shortcut), and back.
QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') shown += text[i];
        else if (i + 1 < text.size() && text[i + 1] == u'&') shown += text[++i];
    }
    return shown;
}
QString menuTextOf(const QString& shown) { return QString(shown).replace(u'&', QStringLiteral("&&")); }

// The text an entry was given, before it was cut to fit: kept while the entry shows the cut text.
constexpr char kFullText[] = "menuFullText";
constexpr char kCutText[] = "menuCutText";

QString fullTextOf(const QAction& action) {
    const QVariant cut = action.property(kCutText);
    return cut.isValid() && cut.toString() == action.text() ? action.property(kFullText).toString() : action.text();
}

// Moves its menu in place each time it shows or grows, after Qt has put it somewhere, and hands
// itself on to the submenus it opens.
class MenuKeeper final : public QObject {
public:
    explicit MenuKeeper(QMenu* menu) : QObject(menu), m_menu(*menu) {
        menu->installEventFilter(this);
        // Before Qt sizes and places the menu; what its owner adds as it shows is fitted on the show.
        connect(menu, &QMenu::aboutToShow, this, &MenuKeeper::fitTexts);
    }

    void setAnchor(QWidget* button) { m_button = button; }
    void setPoint(std::optional<QPoint> point) { m_point = point; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_menu) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) fitTexts();
        // An entry added or renamed while the menu shows, such as a view's nodes once read.
        if ((type == QEvent::ActionAdded || type == QEvent::ActionChanged) && m_menu.isVisible() && !m_fitting)
            QTimer::singleShot(0, this, &MenuKeeper::fitTexts);
        // The window system may frame the menu once it shows: its frame counts from then on.
        if (type == QEvent::Move && m_menu.isVisible()) {
            if (frameExtra() != m_frameExtra) fitTexts();
            place();
        }
        if (type == QEvent::Show || (type == QEvent::Resize && m_menu.isVisible())) {
            place();
            keepSubmenus();
        }
        // A submenu given to an entry after the menu showed, when the entry was reached.
        if (type == QEvent::ActionChanged || type == QEvent::ActionAdded) keepSubmenus();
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
        // A move places the frame, so the frame is what must fit.
        const QRect wanted = m_menu.frameGeometry();
        const QRect placed = placeMenu(wanted, anchor(), globalRect(*window), window->screen()->availableGeometry());
        if (placed.topLeft() != wanted.topLeft()) m_menu.move(placed.topLeft());
    }

    void keepSubmenus();

    // Long names, a node's or a group's, are cut with an ellipsis to the room the menu has, the
    // whole name in the entry's tooltip; an entry cut before shows whole again where it fits.
    void fitTexts() {
        QWidget* window = hostWindow(m_menu);
        QScreen* screen = window && window->screen() ? window->screen() : m_menu.screen();
        if (!screen) return;
        const QRect onScreen = screen->availableGeometry();
        const int shown = window ? (globalRect(*window) & onScreen).width() : onScreen.width();
        m_frameExtra = frameExtra();
        const int room = std::min(onScreen.width(), std::max(shown, kLeastMenuWidth)) - m_frameExtra;
        const QFontMetrics metrics(m_menu.font());
        const QList<QAction*> actions = m_menu.actions();
        int widest = 0;
        for (const QAction* action : actions)
            if (!action->isSeparator()) widest = std::max(widest, metrics.horizontalAdvance(shownText(action->text())));
        // What an entry takes beside its text: margins, a check, an icon, a submenu's arrow.
        const int besides = std::max(0, m_menu.sizeHint().width() - widest);
        const int textRoom = std::max(metrics.averageCharWidth() * 8, room - besides);
        m_fitting = true;
        bool cutAny = false;
        bool changed = false;
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString full = fullTextOf(*action);
            const QString whole = shownText(full);
            if (metrics.horizontalAdvance(whole) <= textRoom) {
                if (action->text() != full) {
                    action->setText(full);
                    action->setToolTip(QString());
                    changed = true;
                }
                action->setProperty(kCutText, QVariant());
                continue;
            }
            const QString cut = menuTextOf(metrics.elidedText(whole, Qt::ElideRight, textRoom));
            cutAny = true;
            if (action->text() == cut) continue;
            action->setProperty(kFullText, full);
            action->setProperty(kCutText, cut);
            action->setText(cut);
            action->setToolTip(whole);
            changed = true;
        }
        if (cutAny) m_menu.setToolTipsVisible(true);
        m_fitting = false;
        // Cut while shown, the menu takes its new width later: placed once more then.
        if (changed && m_menu.isVisible()) QTimer::singleShot(0, this, [this] { place(); });
    }

    int frameExtra() const { return m_menu.frameGeometry().width() - m_menu.width(); }

    QMenu& m_menu;
    bool m_fitting = false;
    int m_frameExtra = 0;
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
