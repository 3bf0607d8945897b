/*
 * Pins the pair computed from a width: the first value is width / 240 but at least 1, the second
 * is that count * 240 - 10, so 479 gives 1 and 230.
 */
#include "ServerGridGeometry.h"

#include <gtest/gtest.h>

using namespace servers;

namespace {

TEST(ServerGridGeometry, ColumnsOf240AndAtLeastOne) {
    const std::vector<std::pair<int, ServerGridGeometry>> cases = {
        {720, {3, 710}}, {480, {2, 470}}, {479, {1, 230}}, {239, {1, 230}}, {0, {1, 230}},
    };
    for (const auto& [width, geometry] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(serverGridGeometry(width), geometry);
    }
}

} // namespace
