#include "TextWidths.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace logs {
namespace {

// Kept widths answer as the font's metrics do: the same text at two widths, a text measured
// before and after a change of font.
TEST(TextWidths, AnswersAsTheFontsMetricsDo) {
    QFont small;
    small.setPointSize(9);
    QFont large;
    large.setPointSize(14);
    const QString name = QString::fromUtf8("\U0001F6EC a node with a long name");
    TextWidths widths;
    for (const QFont& font : {small, large, small}) {
        SCOPED_TRACE(font.pointSize());
        widths.use(font);
        const QFontMetrics metrics(font);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(widths.advance(name), metrics.horizontalAdvance(name));
            EXPECT_EQ(widths.fitted(name, 10000), name);
            for (const int width : {40, 90})
                EXPECT_EQ(widths.fitted(name, width), metrics.elidedText(name, Qt::ElideRight, width)) << width;
        }
    }
}

} // namespace
} // namespace logs
