#include "MakeChild.h"
#include "MenuPlacement.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ui {
namespace {

struct PlaceCase {
    const char* name;
    QRect wanted;
    QRect anchor;
    QPoint expected;
};

// A window of 800 by 600 at (100, 50) on a screen of 1920 by 1080; menus of 200 by 100.
const QRect kWindow(100, 50, 800, 600);
const QRect kScreen(0, 0, 1920, 1080);

class PlaceMenu : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceMenu, KeepsTheMenuInsideTheWindowWhereItFits) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(placeMenu(c.wanted, c.anchor, kWindow, kScreen), QRect(c.expected, c.wanted.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceMenu,
    ::testing::Values(
        // Below a button at the window's right edge: moved left, still below it.
        PlaceCase{"button_at_right_edge", {860, 91, 200, 100}, {860, 60, 30, 30}, {700, 91}},
        PlaceCase{"button_inside", {300, 91, 200, 100}, {300, 60, 30, 30}, {300, 91}},
        // Below a button at the window's bottom: above the button.
        PlaceCase{"button_at_bottom", {300, 611, 200, 100}, {300, 580, 30, 30}, {300, 480}},
        // Right of its menu at the right edge: a submenu turns to the menu's left.
        PlaceCase{"submenu_at_right_edge", {800, 200, 200, 100}, {650, 180, 150, 200}, {450, 200}},
        // At the pointer near the bottom right corner: up and left of it.
        PlaceCase{"context_in_corner", {850, 600, 200, 100}, {850, 600, 1, 1}, {650, 500}},
        // Wider than the window: kept on the screen only.
        PlaceCase{"wider_than_window", {50, 91, 1000, 100}, {50, 60, 30, 30}, {50, 91}},
        PlaceCase{"wider_and_past_screen", {1500, 91, 1000, 100}, {1500, 60, 30, 30}, {920, 91}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window mostly off the screen counts only as far as the screen goes: the menu stays on it.
TEST(PlaceMenuEdge, AWindowOffTheScreenLeavesTheMenuOnTheScreen) {
    const QRect window(1800, 50, 800, 600);
    EXPECT_EQ(placeMenu({1850, 91, 200, 100}, {1850, 60, 30, 30}, window, kScreen).topLeft(), QPoint(1720, 91));
}

// A button at the right edge of a small window on the screen: its menu, as Qt opens it, hangs
// past the window; the kit moves it in, and a submenu turns to the left.
TEST(MenuPlacement, AButtonsMenuAndItsSubmenuOpenInsideTheWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.x() + 40, screen.y() + 40, 400, 300);
    auto* row = makeChild<QHBoxLayout>(&window);
    row->addStretch(1);
    auto* button = makeChild<QToolButton>(&window);
    button->setText(QStringLiteral("+"));
    button->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(button);
    row->setAlignment(Qt::AlignTop);
    auto* menu = makeChild<QMenu>(button);
    menu->addAction(QStringLiteral("A long entry that makes the menu wide"));
    QMenu* more = menu->addMenu(QStringLiteral("More"));
    more->addAction(QStringLiteral("Another long entry of the submenu"));
    setButtonMenu(*button, *menu);
    window.show();
    engine::testing::drainEvents();

    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    QRect shown, submenu;
    // A button's menu runs a loop of its own until it closes.
    QTimer::singleShot(50, menu, [&] {
        shown = menu->geometry();
        more->popup(menu->mapToGlobal(menu->actionGeometry(more->menuAction()).topRight()));
        QTimer::singleShot(50, menu, [&] {
            submenu = more->geometry();
            more->close();
            menu->close();
        });
    });
    button->showMenu();
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(inside.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GE(shown.top(), button->mapToGlobal(QPoint(0, button->height())).y()) << "below the button";
    ASSERT_TRUE(submenu.isValid());
    EXPECT_TRUE(inside.contains(submenu)) << submenu.x() << "," << submenu.y();
}

// A context menu by the window's corner opens up and left of the pointer.
TEST(MenuPlacement, AContextMenuInTheCornerOpensUpAndLeftOfThePointer) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.x() + 40, screen.y() + 40, 300, 240);
    window.show();
    engine::testing::drainEvents();
    QPointer<QMenu> menu = makeChild<QMenu>(&window);
    menu->addAction(QStringLiteral("Edit this entry"));
    menu->addAction(QStringLiteral("Delete this entry"));
    const QPoint pointer = window.mapToGlobal(QPoint(290, 230));
    popupMenuAt(*menu, pointer);
    engine::testing::drainEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->geometry().bottomRight() + QPoint(1, 1), pointer);
    menu->close();
}

// Entries too long for the window, a menu's own and a submenu's filled as it shows, are cut to it
// with an ellipsis, the whole name in the tooltip; shorter ones stay as they are.
TEST(MenuPlacement, ANameTooLongForTheWindowIsCutAndWholeInTheTooltip) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.x() + 10, screen.y() + 10, 500, 400);
    window.show();
    engine::testing::drainEvents();
    const QString longName = QStringLiteral("R&D ") + QString(700, u'n');
    QPointer<QMenu> menu = makeChild<QMenu>(&window);
    QAction* shortEntry = menu->addAction(QStringLiteral("Edit"));
    QAction* longEntry = menu->addAction(QString(longName).replace(u'&', QStringLiteral("&&")));
    QMenu* more = menu->addMenu(QStringLiteral("More"));
    QObject::connect(more, &QMenu::aboutToShow, more, [&] {
        if (more->isEmpty()) more->addAction(QString(longName).replace(u'&', QStringLiteral("&&")));
    });
    popupMenuAt(*menu, window.mapToGlobal(QPoint(20, 20)));
    engine::testing::drainEvents();
    ASSERT_TRUE(menu->isVisible());
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(inside.contains(menu->geometry())) << menu->x() << "," << menu->y() << " " << menu->width();
    EXPECT_EQ(shortEntry->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(longEntry->text().startsWith(QStringLiteral("R&&D nnn"))) << longEntry->text().left(20).toStdString();
    EXPECT_TRUE(longEntry->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(longEntry->toolTip(), longName);
    EXPECT_TRUE(menu->toolTipsVisible());

    more->popup(menu->mapToGlobal(menu->actionGeometry(more->menuAction()).topRight()));
    engine::testing::drainEvents();
    ASSERT_TRUE(more->isVisible());
    EXPECT_TRUE(inside.contains(more->geometry())) << more->x() << "," << more->y() << " " << more->width();
    EXPECT_EQ(more->actions().value(0)->toolTip(), longName);
    more->close();
    menu->close();
}

} // namespace
} // namespace ui
