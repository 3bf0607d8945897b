#include "PreparedTexts.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace logs {
namespace {

// A text drawn by PreparedTexts, twice (laid out, then from the cache), against drawText, pixel
// for pixel, on a painter moved off its origin as a list's is.
struct DrawCase {
    const char* name;
    QString text;
    int flags;
    int width;
    int pointSize;
};

class PreparedTextsDraw : public ::testing::TestWithParam<DrawCase> {
protected:
    static QImage drawn(const DrawCase& c, const std::function<void(QPainter&, const QRect&)>& draw) {
        QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(0, 3);  // whole pixels: a half one hides a centring that is off by one
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPointSize(c.pointSize);
        painter.setFont(font);
        painter.setPen(Qt::darkBlue);
        painter.setBrush(Qt::yellow);  // drawText fills nothing with it
        draw(painter, QRect(7, 9, c.width, 20));
        return image;
    }
};

TEST_P(PreparedTextsDraw, DrawsWhatDrawTextDraws) {
    const DrawCase& c = GetParam();
    const QImage expected =
        drawn(c, [&](QPainter& painter, const QRect& rect) { painter.drawText(rect, c.flags, c.text); });
    PreparedTexts texts;
    for (const char* pass : {"laid out", "cached"}) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(drawn(c, [&](QPainter& painter, const QRect& rect) { texts.draw(painter, rect, c.flags, c.text); }) ==
                    expected);
    }
}

constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kCentre = Qt::AlignCenter;

// Point sizes whose line heights are not whole pixels are where centring by a rounded height
// shows; a text wider than its rectangle is clipped.
INSTANTIATE_TEST_SUITE_P(All, PreparedTextsDraw, ::testing::Values(
    DrawCase{"latin_left", QStringLiteral("node 123"), kLeft, 120, 9},
    DrawCase{"latin_centre_odd_size", QStringLiteral("Direct"), kCentre, 83, 10},
    DrawCase{"time_12pt", QStringLiteral("12:34:56"), kLeft, 120, 12},
    DrawCase{"landing_mark", QString::fromUtf8("\U0001F6EC node 17"), kCentre, 110, 10},
    DrawCase{"cjk", QString::fromUtf8("代理"), kCentre, 60, 11},
    DrawCase{"right_to_left", QString::fromUtf8("عقدة ١٢ node"), kLeft, 120, 10},
    DrawCase{"trailing_spaces", QStringLiteral(" a  b "), kCentre, 90, 10},
    DrawCase{"wider_than_its_rect", QStringLiteral("s1.example3.com"), kCentre, 40, 10},
    DrawCase{"line_break_left_to_draw_text", QStringLiteral("two\nlines"), kLeft, 120, 10}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace logs
