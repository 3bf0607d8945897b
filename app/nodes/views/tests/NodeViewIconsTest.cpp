#include "NodeViewIcons.h"

#include "CapturedQtMessages.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A tool button too small for its icon asks the icon for an empty size: the icon gives no
// picture instead of painting on an empty pixmap, and a button with room still draws it.
TEST(NodeViewIcons, AButtonWithNoRoomForItsIconPaintsNoEmptyPixmap) {
    engine::testing::CapturedQtMessages messages;
    const QIcon icon = nodes::nodeViewIcon(QStringLiteral("delete"), Qt::black);
    EXPECT_TRUE(icon.pixmap(QSize(0, 0)).isNull());
    EXPECT_TRUE(icon.pixmap(QSize(0, 20)).isNull());
    QToolButton tiny;
    tiny.setIcon(icon);
    tiny.setFixedSize(2, 2);
    tiny.grab();
    EXPECT_EQ(messages.containing(QStringLiteral("QPainter")).join(QLatin1Char('\n')).toStdString(), "");

    const QImage drawn = icon.pixmap(QSize(20, 20)).toImage();
    ASSERT_EQ(drawn.size(), QSize(20, 20));
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y)
        for (int x = 0; x < drawn.width() && !inked; ++x) inked = qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_TRUE(inked);
}

} // namespace
