#include "KeyboardFocus.h"
#include "MakeChild.h"

#include "Theme.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

using engine::testing::drainEvents;

class KeyboardFocusTest : public ::testing::Test {
protected:
    KeyboardFocusTest() {
        QApplication::setPalette(themePalette(false));
        window.resize(300, 200);
        first->setGeometry(20, 20, 100, 30);
        second->setGeometry(20, 100, 100, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* mark() const { return window.findChild<QWidget*>(QStringLiteral("focusMark")); }

    KeyboardFocus keyboardFocus;
    QWidget window;
    QPushButton* first = makeChild<QPushButton>(&window, QStringLiteral("One"));
    QPushButton* second = makeChild<QPushButton>(&window, QStringLiteral("Two"));
};

// The mark rings the stop Tab reached, in the theme's primary colour, and follows the focus;
// a click's focus shows none.
TEST_F(KeyboardFocusTest, TabFocusIsRingedAndAClicksIsNot) {
    QTest::mouseClick(second, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(!mark() || !mark()->isVisible());

    QTest::keyClick(second, Qt::Key_Tab);
    drainEvents();
    ASSERT_TRUE(first->hasFocus());
    ASSERT_NE(mark(), nullptr);
    EXPECT_TRUE(mark()->isVisible());
    EXPECT_TRUE(mark()->geometry().contains(first->geometry()));
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixelColor(first->x() + first->width() / 2, first->y() - 2),
              QApplication::palette().color(QPalette::Highlight));

    QTest::keyClick(first, Qt::Key_Tab);
    drainEvents();
    EXPECT_TRUE(mark()->geometry().contains(second->geometry()));
    EXPECT_FALSE(mark()->geometry().intersects(first->geometry()));

    QTest::mouseClick(first, Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(mark()->isVisible());
}

// A row as wide as its list, flush with the list's top: the list's edge would cut the ring
// outside it down to its bottom side, so the ring runs along the edge and every side shows.
TEST_F(KeyboardFocusTest, ARingCutByAScrollAreasEdgeShowsAllFourSides) {
    auto* list = makeChild<QScrollArea>(&window);
    list->setGeometry(150, 20, 140, 150);
    list->setFrameShape(QFrame::NoFrame);
    auto rows = std::make_unique<QWidget>();
    auto* row = makeChild<QPushButton>(rows.get(), QStringLiteral("Row"));
    row->setGeometry(0, 0, 140, 40);
    rows->resize(140, 300);
    list->setWidget(rows.release());
    list->show();
    row->setFocus(Qt::TabFocusReason);
    drainEvents();
    ASSERT_TRUE(mark() && mark()->isVisible());
    const QRect viewport(list->viewport()->mapTo(&window, QPoint(0, 0)), list->viewport()->size());
    EXPECT_TRUE(viewport.contains(mark()->geometry()));
    const QImage shown = window.grab().toImage();
    const QColor primary = QApplication::palette().color(QPalette::Highlight);
    const QRect ring = mark()->geometry();
    const auto sideShows = [&](QPoint from, QPoint step) {
        for (int at = 0; at < 3; ++at, from += step)
            if (shown.pixelColor(from) == primary) return true;
        return false;
    };
    EXPECT_TRUE(sideShows({ring.center().x(), ring.top()}, {0, 1})) << "top";
    EXPECT_TRUE(sideShows({ring.center().x(), ring.bottom()}, {0, -1})) << "bottom";
    EXPECT_TRUE(sideShows({ring.left(), ring.center().y()}, {1, 0})) << "left";
    EXPECT_TRUE(sideShows({ring.right(), ring.center().y()}, {-1, 0})) << "right";
}

// A click that takes the focused widget away (a pane replaced under the pointer) hands the focus
// on inside the same window: that shows no ring until a key is pressed. Focus the program gives
// in another window, or after a key, does.
TEST_F(KeyboardFocusTest, FocusHandedOnAfterAClickIsNotRingedUntilAKey) {
    QTest::mouseClick(first, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(first->hasFocus());
    first->hide();
    drainEvents();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(!mark() || !mark()->isVisible());

    first->show();
    QTest::keyClick(second, Qt::Key_A);
    first->setFocus();
    drainEvents();
    ASSERT_TRUE(first->hasFocus());
    ASSERT_NE(mark(), nullptr);
    EXPECT_TRUE(mark()->isVisible());

    QTest::mouseClick(second, Qt::LeftButton);
    QWidget other;
    makeChild<QPushButton>(&other, QStringLiteral("One"))->setGeometry(10, 10, 80, 30);
    QPushButton* field = makeChild<QPushButton>(&other, QStringLiteral("Two"));
    field->setGeometry(10, 60, 80, 30);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->setFocus();
    drainEvents();
    ASSERT_TRUE(field->hasFocus());
    QWidget* otherMark = other.findChild<QWidget*>(QStringLiteral("focusMark"));
    ASSERT_NE(otherMark, nullptr);
    EXPECT_TRUE(otherMark->isVisible());
}

// What a click opens in its own window may take the focus (a settings pane its list): that shows
// no ring, unless the focus lands where typing goes or on the first stop of an opened editor.
TEST_F(KeyboardFocusTest, FocusGivenInTheClickedWindowIsRingedOnlyWhereTypingGoes) {
    auto* field = makeChild<QLineEdit>(&window);
    field->setGeometry(150, 20, 100, 30);
    field->show();
    const auto ringed = [&] { return mark() && mark()->isVisible(); };
    QTest::mouseClick(first, Qt::LeftButton);
    second->setFocus();
    drainEvents();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_FALSE(ringed()) << "a pane's list, focused after the click that opened it";

    field->setFocus();
    drainEvents();
    EXPECT_TRUE(ringed()) << "a text field";

    QTest::mouseClick(second, Qt::LeftButton);
    first->setProperty(kFirstStopProperty, true);
    first->setFocus();
    drainEvents();
    EXPECT_TRUE(ringed()) << "an editor's first stop";
}

} // namespace
} // namespace ui
