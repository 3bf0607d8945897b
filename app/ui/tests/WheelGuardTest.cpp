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
        column->addSpacing(1000);
        form->setLayout(column.release());
        scroll.setWidget(form.release());
        scroll.setWidgetResizable(true);
        scroll.resize(300, 200);
        scroll.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&scroll));
        // The window gives its first stop the focus on showing.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    }

    // One notch down as the window system sends it: to the widget under the pointer.
    void wheelDownOver(QWidget& input) {
        const QPoint at = input.rect().center();
        QWidget* under = input.childAt(at) ? input.childAt(at) : &input;
        QWheelEvent wheel(under->mapFrom(&input, QPointF(at)), input.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(under, &wheel);
    }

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
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 10);
}

TEST_F(WheelGuardTest, AFocusedInputTakesTheWheel) {
    combo->setFocus(Qt::TabFocusReason);
    wheelDownOver(*combo);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace ui
