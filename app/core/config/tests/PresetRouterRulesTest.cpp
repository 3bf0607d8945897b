#include "PresetRouterRules.h"

#include <gtest/gtest.h>

TEST(PresetRouterRules, Placeholder) { EXPECT_EQ(core::PresetRouterRules().commonRouterRules().size(), 6u); }
