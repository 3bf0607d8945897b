#include "LowPriorityCall.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using host::LowPriorityCall;

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// The start-up waits for the first paint of the loaded rows before it starts slower work; a
// zero timer can run before a pending paint, this call must not.
TEST(LowPriorityCall, ComesAfterThePaintAskedForBeforeIt) {
    CountingWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTRY_VERIFY(widget.paints > 0);
    const int before = widget.paints;

    int paintsSeen = -1;
    LowPriorityCall call([&] { paintsSeen = widget.paints; });
    widget.update();
    call.post();
    QTRY_VERIFY(paintsSeen >= 0);
    EXPECT_GT(paintsSeen, before);
}

TEST(LowPriorityCall, APostPendingWhenTheCallGoesIsDropped) {
    int calls = 0;
    auto call = std::make_unique<LowPriorityCall>([&] { ++calls; });
    call->post();
    call.reset();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(calls, 0);
}
