#include "KeyboardActs.h"
#include "MakeChild.h"

#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ui {
namespace {

using engine::testing::drainEvents;
using namespace std::chrono_literals;

// A card that a tap acts on, by its own mouse handling, as the kit's rows and tiles do.
class TapCard final : public QWidget {
public:
    explicit TapCard(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }
    int taps = 0;
    int menus = 0;
    QPoint at;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        at = event->position().toPoint();
        if (event->button() == Qt::LeftButton) ++taps;
        if (event->button() == Qt::RightButton) ++menus;
    }
};

class KeyboardActsTest : public ::testing::Test {
protected:
    KeyboardActsTest() {
        window.resize(300, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    KeyboardActs acts;
    QWidget window;
};

// A tappable card takes the focus, and Space and Enter tap it in its middle; the menu key and
// Shift+F10 give it the secondary tap its menu opens on. A button takes Enter as it takes Space.
TEST_F(KeyboardActsTest, SpaceEnterAndTheMenuKeyDoWhatTheTapsDo) {
    auto* card = makeChild<TapCard>(&window);
    card->setGeometry(10, 10, 100, 40);
    auto* button = makeChild<QPushButton>(&window, QStringLiteral("Go"));
    button->setGeometry(10, 100, 100, 30);
    card->show();
    button->show();
    drainEvents();
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Space);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(card->taps, 2);
    EXPECT_EQ(card->at, card->rect().center());
    QTest::keyClick(card, Qt::Key_Menu);
    QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(card->menus, 2);

    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

// In a list, Space taps the current item where it stands, and the menu key asks for the current
// item's menu there.
TEST_F(KeyboardActsTest, AListsKeysActOnItsCurrentItem) {
    auto* list = makeChild<QListWidget>(&window);
    list->setGeometry(0, 0, 300, 300);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->show();
    drainEvents();
    QString clicked;
    QObject::connect(list, &QListWidget::itemClicked, [&clicked](QListWidgetItem* item) { clicked = item->text(); });
    QPoint menuAt;
    QObject::connect(list, &QWidget::customContextMenuRequested, [&menuAt](QPoint at) { menuAt = at; });
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(clicked, QStringLiteral("two"));
    QTest::keyClick(list, Qt::Key_Menu);
    EXPECT_EQ(menuAt, list->visualItemRect(list->item(1)).center());
}

// Tab goes in reading order, so a button made after the rest stands where it is seen.
TEST_F(KeyboardActsTest, TabGoesInReadingOrderWhateverTheOrderOfMaking) {
    auto* below = makeChild<QPushButton>(&window, QStringLiteral("Below"));
    below->setGeometry(10, 200, 80, 30);
    auto* right = makeChild<QPushButton>(&window, QStringLiteral("Right"));
    right->setGeometry(150, 12, 80, 30);
    auto* left = makeChild<QPushButton>(&window, QStringLiteral("Left"));
    left->setGeometry(10, 10, 80, 30);
    for (QWidget* w : {below, right, left}) w->show();
    drainEvents();
    left->setFocus(Qt::TabFocusReason);
    QTest::keyClick(left, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), right);
    QTest::keyClick(right, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), below);
    QTest::keyClick(below, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), right);
}

// A button that disables itself while its act runs keeps the keyboard: meanwhile no stop has it,
// and once enabled it has it again.
TEST_F(KeyboardActsTest, AButtonThatWaitsForItsActGetsTheFocusBack) {
    auto* connect = makeChild<QPushButton>(&window, QStringLiteral("Connect"));
    connect->setGeometry(10, 10, 100, 30);
    auto* next = makeChild<QPushButton>(&window, QStringLiteral("Next"));
    next->setGeometry(10, 60, 100, 30);
    connect->show();
    next->show();
    QObject::connect(connect, &QPushButton::clicked, connect, [connect] { connect->setEnabled(false); });
    connect->setFocus(Qt::TabFocusReason);
    QTest::keyClick(connect, Qt::Key_Space);
    drainEvents();
    EXPECT_NE(QApplication::focusWidget(), next);
    connect->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), connect);
}

// A form remade under the focus gives it to the widget of the same name that took the old one's
// place, not to where Qt handed it.
TEST_F(KeyboardActsTest, AWidgetRemadeWithItsFormGetsTheFocusBack) {
    auto* layout = std::make_unique<QVBoxLayout>(&window).release();
    auto* first = makeChild<QPushButton>(&window, QStringLiteral("First"));
    layout->addWidget(first);
    QPointer<QWidget> form = makeChild<QWidget>(&window);
    layout->addWidget(form);
    const auto fill = [](QWidget& into) {
        auto* column = std::make_unique<QVBoxLayout>(&into).release();
        auto* choice = makeChild<QPushButton>(&into, QStringLiteral("Choice"));
        choice->setObjectName(QStringLiteral("protocol"));
        column->addWidget(choice);
        return choice;
    };
    QPushButton* choice = fill(*form);
    window.show();
    drainEvents();
    choice->setFocus(Qt::TabFocusReason);
    // The rebuild: the old form goes, a new one with the same fields comes.
    form->hide();
    form->deleteLater();
    auto* remade = makeChild<QWidget>(&window);
    QPushButton* again = fill(*remade);
    layout->addWidget(remade);
    engine::testing::processEventsFor(50ms);
    EXPECT_EQ(QApplication::focusWidget(), again);
}

// A page turned under a covering page: when the cover goes, Qt hands the focus back to the widget
// the page below last had, which went with the turn; it lands on the first stop of the page shown
// in its place, never on the hidden widget.
TEST_F(KeyboardActsTest, TheFocusHandedToAWidgetGoneWithItsPageLandsOnTheShownPage) {
    auto* layout = std::make_unique<QVBoxLayout>(&window).release();
    auto* covers = makeChild<QStackedWidget>(&window);
    layout->addWidget(covers);
    auto* main = makeChild<QStackedWidget>(covers);
    covers->addWidget(main);
    auto* login = makeChild<QPushButton>(main, QStringLiteral("Sign in"));
    main->addWidget(login);
    auto* account = makeChild<QWidget>(main);
    auto* row = std::make_unique<QHBoxLayout>(account).release();
    // Made in the order a chain would get wrong: the one on the right first.
    auto* remove = makeChild<QPushButton>(account, QStringLiteral("Delete"));
    auto* signOut = makeChild<QPushButton>(account, QStringLiteral("Sign out"));
    row->addWidget(signOut);
    row->addWidget(remove);
    main->addWidget(account);
    auto* cover = makeChild<QPushButton>(covers, QStringLiteral("Code"));
    covers->addWidget(cover);
    drainEvents();
    login->setFocus(Qt::TabFocusReason);
    covers->setCurrentWidget(cover);
    cover->setFocus(Qt::TabFocusReason);
    main->setCurrentWidget(account);  // signed in under the cover
    covers->setCurrentWidget(main);   // the cover goes
    engine::testing::processEventsFor(50ms);
    EXPECT_EQ(QApplication::focusWidget(), signOut);
}

std::string focusText() {
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    return QApplication::focusWidget() ? (button ? button->text() : QStringLiteral("a widget")).toStdString() : "nothing";
}

// A focused widget that goes by its own act with nothing in its place: the keyboard goes to the
// widget pressed before it that still stands (a toast's close), else to the stop nearest its place
// in what still shows around it (a deleted row), never to the window's first stop or to nothing.
TEST_F(KeyboardActsTest, TheFocusOfAWidgetThatGoesStaysWhereTheUserIs) {
    auto* layout = std::make_unique<QVBoxLayout>(&window).release();
    auto* tabs = makeChild<QPushButton>(&window, QStringLiteral("Tabs"));
    layout->addWidget(tabs);
    auto* rows = makeChild<QWidget>(&window);
    auto* column = std::make_unique<QVBoxLayout>(rows).release();
    std::vector<QPushButton*> row;
    for (const char* text : {"A", "B", "C"}) {
        row.push_back(makeChild<QPushButton>(rows, QString::fromLatin1(text)));
        column->addWidget(row.back());
    }
    layout->addWidget(rows);
    auto* power = makeChild<QPushButton>(&window, QStringLiteral("Power"));
    layout->addWidget(power);
    auto* toast = makeChild<QWidget>(&window);
    auto* close = makeChild<QPushButton>(toast, QStringLiteral("x"));
    std::make_unique<QHBoxLayout>(toast).release()->addWidget(close);
    layout->addWidget(toast);
    drainEvents();

    // The row deleted is the first stop the keyboard had: its neighbour below takes the focus.
    row[1]->setFocus(Qt::TabFocusReason);
    row[1]->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine::testing::processEventsFor(50ms);
    EXPECT_EQ(QApplication::focusWidget(), row[2]) << "a deleted row: " << focusText();

    // Closed from its close button, the toast gives the keyboard back to where it was before.
    power->setFocus(Qt::TabFocusReason);
    QTest::keyClick(power, Qt::Key_Space);
    close->setFocus(Qt::TabFocusReason);
    toast->hide();
    engine::testing::processEventsFor(50ms);
    EXPECT_EQ(QApplication::focusWidget(), power) << "a closed toast: " << focusText();
}

} // namespace
} // namespace ui
