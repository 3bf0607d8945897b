#include "MakeChild.h"
#include "SidewaysStrip.h"

#include "TestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ui {
namespace {

using engine::testing::processEventsUntil;

// A strip laid out while empty and unstyled, as a page is before its rows load: what comes
// later (the rows, the window's style, a larger font) must never be cut by the first height.
TEST(SidewaysStrip, GrowsWithRowsStyleAndFontThatArriveAfterTheFirstLayout) {
    QWidget page;
    auto* column = makeChild<QVBoxLayout>(&page);
    auto* strip = makeChild<SidewaysStrip>(&page);
    auto* row = makeChild<QWidget>(strip);
    auto* buttons = makeChild<QHBoxLayout>(row);
    strip->setWidget(row);
    column->addWidget(strip);
    auto* below = makeChild<QLabel>(&page);
    below->setText(QStringLiteral("Router Rules"));
    column->addWidget(below);
    column->addStretch(1);
    page.resize(400, 300);
    page.show();

    const auto whole = [&] {
        for (const QPushButton* button : row->findChildren<QPushButton*>()) {
            const QRect shown(button->mapTo(strip->viewport(), QPoint(0, 0)), button->size());
            if (button->height() < button->sizeHint().height() || !strip->viewport()->rect().contains(shown)) return false;
        }
        return strip->geometry().bottom() < below->geometry().top();
    };
    for (const char* text : {"Black List", "White List", "Proxy All"}) buttons->addWidget(makeChild<QPushButton>(row, text));
    EXPECT_TRUE(processEventsUntil(whole));
    page.setStyleSheet(QStringLiteral("QPushButton { padding: 14px 12px; }"));
    EXPECT_TRUE(processEventsUntil(whole));
    QFont larger = page.font();
    larger.setPointSize(larger.pointSize() * 2);
    page.setFont(larger);
    EXPECT_TRUE(processEventsUntil(whole));
}

} // namespace
} // namespace ui
