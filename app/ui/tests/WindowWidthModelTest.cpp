/*
 * Checks that the width model signals a change when the stored width differs and stays silent when
 * the same width is set again, and that the narrow layout ends at exactly 600.
 */
#include "WindowWidthModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(WindowWidthModelTest, TellsOfAChangeOnlyWhenTheWidthDiffers) {
    WindowWidthModel model;
    QSignalSpy spy(&model, &WindowWidthModel::widthChanged);
    EXPECT_TRUE(model.isNarrowLayout());

    model.setWidth(800);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(model.isNarrowLayout());

    model.setWidth(800);
    EXPECT_EQ(spy.count(), 1);

    model.setWidth(599);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(model.isNarrowLayout());
}

TEST(WindowWidthModelTest, SwitchesLayoutAtSixHundred) {
    // 599.5 has to count as narrow, so a width rounded to 600 before the comparison would fail
    // here.
    const struct {
        double width;
        bool narrow;
    } cases[] = {{0, true}, {599, true}, {599.5, true}, {600, false}, {1200, false}};
    for (const auto& c : cases) {
        WindowWidthModel model;
        model.setWidth(c.width);
        EXPECT_EQ(model.isNarrowLayout(), c.narrow) << c.width;
    }
}

} // namespace
} // namespace ui
