/*
 * Checks that withHandler applies its edit to a new row, so holders of the original see no change,
 * while id and protocol text carry over.
 */
#include "NodeRow.h"

#include <gtest/gtest.h>

using namespace nodes;

TEST(NodeRow, AChangedCopyLeavesTheSharedRowAsItWas) {
    db::OutboundHandler handler;
    handler.id = 7;
    handler.ok = 1;
    const auto row = makeNodeRow(handler);
    const auto changed = withHandler(row, [](db::OutboundHandler& h) { h.ok = -1; });
    EXPECT_EQ(row->handler.ok, 1);
    EXPECT_EQ(changed->handler.ok, -1);
    EXPECT_EQ(changed->id(), 7);
    EXPECT_EQ(changed->protocolText, row->protocolText);
}
