#include "Assets.h"

#include "CapturedQtMessages.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

// A size of nothing gives no picture and no painter on an empty pixmap ("QPainter::begin: Paint
// device returned engine == 0"); any other size gives the drawn picture.
TEST(Assets, NoSizeGivesNoPictureAndNoWarning) {
    engine::testing::CapturedQtMessages messages;
    for (int size : {0, -1}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(ui::assetPixmap(QStringLiteral("O"), size).isNull());
        EXPECT_TRUE(ui::tintedSvgPixmap(ui::assetPath(QStringLiteral("close")), Qt::red, size).isNull());
        EXPECT_TRUE(ui::assetIcon(QStringLiteral("close"), Qt::red, size).pixmap(QSize(18, 18)).isNull());
    }
    EXPECT_EQ(ui::assetPixmap(QStringLiteral("O"), 18).width(), 18);
    EXPECT_EQ(messages.containing(QStringLiteral("QPainter")).join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
