/*
 * Checks how raw server figures become display values: byte rates as text, percentages as levels,
 * and used and total amounts as a whole percent with an arc fraction.
 */
#include "FakeServerOperations.h"
#include "ServerStatusFigures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace servers;
using servers::testing::sample;

namespace {

TEST(FormatByteRate, StepsAreDecimalWithTheirRounding) {
    // Units step by 1000 and are chosen before rounding, so 999500 stays in KB and reads "1000
    // KB". From MB up, one decimal is shown while the value is below 10: 9999999 gives "10.0 MB",
    // 10000000 gives "10 MB".
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {0, "0 B"},           {999, "999 B"},         {1000, "1 KB"},          {1499, "1 KB"},
        {1500, "2 KB"},       {999499, "999 KB"},     {999500, "1000 KB"},     {1000000, "1.0 MB"},
        {9999999, "10.0 MB"}, {10000000, "10 MB"},    {999999999, "1000 MB"},  {1000000000, "1.0 GB"},
        {4294967295, "4.3 GB"},
    };
    for (const auto& [n, text] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(formatByteRate(n), text);
    }
}

TEST(GaugeLevel, ThresholdsSitAbove49AndAbove79) {
    // Takes the values on both sides of each threshold, and one above 100.
    const std::vector<std::pair<int, GaugeLevel>> cases = {
        {0, GaugeLevel::low},     {49, GaugeLevel::low},   {50, GaugeLevel::raised},
        {79, GaugeLevel::raised}, {80, GaugeLevel::high},  {130, GaugeLevel::high},
    };
    for (const auto& [percent, level] : cases) {
        SCOPED_TRACE(percent);
        EXPECT_EQ(gaugeLevel(percent), level);
    }
}

TEST(StatusFigures, SharesRoundHalvesUpAndKeepTheExactArc) {
    // 99 of 200 is 49.5%: the text rounds to 50 while the arc keeps 0.495. 1 of 3 shows 33.
    const auto figures = statusFigures(sample(37, 99, 200, 1, 3, 0, 0));
    EXPECT_EQ(figures.cpu, (GaugeFigure{37, 0.37}));
    EXPECT_EQ(figures.memory.percent, 50) << "49.5% rounds away from zero";
    EXPECT_DOUBLE_EQ(figures.memory.fraction, 0.495);
    EXPECT_EQ(figures.storage.percent, 33);
    EXPECT_DOUBLE_EQ(figures.storage.fraction, 1.0 / 3.0);
}

TEST(StatusFigures, EmptyTotalsGiveZeroAndOverfullFiguresStopTheArcAtFull) {
    const auto empty = statusFigures(sample(0, 5, 10, 7, 0, 0, 0));
    EXPECT_EQ(empty.storage, (GaugeFigure{0, 0.0})) << "a disk total of 0 shows 0%";

    // 30 used of 20 reads 150%, but the arc ends at 1.0.
    const auto overfull = statusFigures(sample(140, 30, 20, 0, 0, 0, 0));
    EXPECT_EQ(overfull.cpu, (GaugeFigure{140, 1.0}));
    EXPECT_EQ(overfull.memory, (GaugeFigure{150, 1.0}));

    // Past what the text can count, it says the most it counts, never a wrapped number.
    const auto absurd = statusFigures(sample(4294967295u, 0, 0, 4294967295u, 1, 0, 0));
    EXPECT_EQ(absurd.cpu, (GaugeFigure{std::numeric_limits<int>::max(), 1.0}));
    // 4294967295 of 1 would be 429496729500%, which does not fit in an int.
    EXPECT_EQ(absurd.storage, (GaugeFigure{std::numeric_limits<int>::max(), 1.0}));
}

} // namespace
