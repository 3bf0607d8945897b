/*
 * Sends wheel notches to a drop-down and a spin box inside a scrolling form and checks which one
 * moves, the form or the value. The fixture builds the form and shows it in an active window, and
 * its wheel helper delivers one notch to the innermost widget at an input's centre. One test
 * leaves the inputs unfocused; the other gives the drop-down focus in different ways and expects
 * either its value or the scroll bar to move, not both.
 */
#include "MakeChild.h"
#include "WheelGuard.h"

#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>

namespace ui {
namespace {

// A form taller than its scroll area, with a drop-down and a spin box in it.
class WheelGuardTest : public ::testing::Test {
protected:
    WheelGuardTest() {
        auto form = std::make_unique<QWidget>();
        auto column = std::make_unique<QVBoxLayout>();
        combo = makeChild<QComboBox>(form.get());
        combo->addItems({QStringLiteral("Hysteria2"), QStringLiteral("Socks"), QStringLiteral("VMess")});
        spin = makeChild<QSpinBox>(form.get());
        spin->setValue(10);
        column->addWidget(combo);
        column->addWidget(spin);
        // The 1000 pixels of spacing exceed the 200 pixel tall scroll area, so the scroll bar has
        // a range to move through.
        column->addSpacing(1000);
        form->setLayout(column.release());
        // The scroll area takes ownership of the form here, so combo and spin live as long as
        // scroll.
        scroll.setWidget(form.release());
        scroll.setWidgetResizable(true);
        scroll.resize(300, 200);
        scroll.show();
        // Focus needs an active window; without one the hasFocus checks would not hold.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&scroll));
        // The window gives its first stop the focus on showing.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    }

    // One notch down as the window system sends it: to the widget under the pointer.
    void wheelDownOver(QWidget& input) {
        const QPoint at = input.rect().center();
        // A spin box has a line edit over its centre, which gets the event first; where no child
        // lies there, the input itself does.
        QWidget* under = input.childAt(at) ? input.childAt(at) : &input;
        QWheelEvent wheel(under->mapFrom(&input, QPointF(at)), input.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(under, &wheel);
    }

    // Declared before scroll, so it exists before the inputs are made and is destroyed after them.
    WheelGuard guard;
    QScrollArea scroll;
    QComboBox* combo = nullptr;
    QSpinBox* spin = nullptr;
};

TEST_F(WheelGuardTest, OverAnUnfocusedInputTheWheelScrollsTheFormAndKeepsTheValue) {
    for (QWidget* input : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin)}) {
        SCOPED_TRACE(input->metaObject()->className());
        scroll.verticalScrollBar()->setValue(0);
        wheelDownOver(*input);
        EXPECT_GT(scroll.verticalScrollBar()->value(), 0);
        EXPECT_FALSE(input->hasFocus());
    }
    // A notch that got through would have left index 1 and value 9.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 10);
}

// Only focus the user gave, by a key or a click, lets the wheel turn the value; the focus an
// editor gives its first stop as it opens does not, until the user acts on that input.
TEST_F(WheelGuardTest, AnInputTheUserFocusedTakesTheWheel) {
    struct Case {
        const char* name;
        std::function<void(QComboBox&)> focus;
        bool takesTheWheel;
    };
    const Case cases[] = {
        {"by_tab", [](QComboBox& box) { box.setFocus(Qt::TabFocusReason); }, true},
        {"by_backtab", [](QComboBox& box) { box.setFocus(Qt::BacktabFocusReason); }, true},
        {"by_a_shortcut", [](QComboBox& box) { box.setFocus(Qt::ShortcutFocusReason); }, true},
        {"by_a_click", [](QComboBox& box) { box.setFocus(Qt::MouseFocusReason); }, true},
        {"by_the_editor_opening", [](QComboBox& box) { box.setFocus(Qt::OtherFocusReason); }, false},
        {"by_the_window_showing", [](QComboBox& box) { box.setFocus(Qt::ActiveWindowFocusReason); }, false},
        {"by_the_editor_then_a_key",
         [](QComboBox& box) {
             box.setFocus(Qt::OtherFocusReason);
             // Shift is a key press that leaves the current index at 0, so the notch alone
             // accounts for a change.
             QTest::keyClick(&box, Qt::Key_Shift);
         },
         true},
        {"by_tab_then_lost_to_another_window_and_back",
         [](QComboBox& box) {
             box.setFocus(Qt::TabFocusReason);
             // Sent by hand, these events leave the real focus on the box, so hasFocus stays true
             // throughout.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(&box, &out);
             QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(&box, &in);
         },
         true},
        {"by_tab_then_away_then_back_by_the_program",
         [this](QComboBox& box) {
             box.setFocus(Qt::TabFocusReason);
             spin->setFocus(Qt::TabFocusReason);
             box.setFocus(Qt::OtherFocusReason);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->setCurrentIndex(0);
        scroll.verticalScrollBar()->setValue(0);
        c.focus(*combo);
        ASSERT_TRUE(combo->hasFocus());
        wheelDownOver(*combo);
        // One notch down takes the drop-down from index 0 to 1.
        EXPECT_EQ(combo->currentIndex(), c.takesTheWheel ? 1 : 0);
        EXPECT_EQ(scroll.verticalScrollBar()->value() > 0, !c.takesTheWheel);
        // setFocus on a widget that already has focus sends no focus event, so the next case must
        // start without it.
        combo->clearFocus();
    }
}

} // namespace
} // namespace ui
