/*
 * Checks the small helpers that give selectors their text and layout: labels for strategies and
 * balance strategies in Chinese and English, whether a strategy leaves room for balancing, and how
 * many columns fit a width. The helpers are called directly with fixed inputs, so no fixture, page
 * or store is involved.
 */
#include "SelectorLabels.h"

#include "SelectorGrid.h"

#include <gtest/gtest.h>

namespace nodes {
namespace {

using settings::AppLocalizations;
using settings::Language;

TEST(SelectorLabels, StrategiesInBothLanguages) {
    struct Case {
        x::SelectorConfig::SelectingStrategy strategy;
        const char* zh;
        const char* en;
        bool balances;
    };
    // The two TOP strategies expect an empty label in both languages and still count as balancing,
    // so an empty label must not be read as "does not balance".
    const Case cases[] = {
        {x::SelectorConfig::ALL, "全部", "All", true},
        {x::SelectorConfig::ALL_OK, "可用", "Usable", true},
        {x::SelectorConfig::LEAST_PING, "最低延迟", "Lowest Latency", false},
        {x::SelectorConfig::MOST_THROUGHPUT, "最高速度", "Speed Highest", false},
        {x::SelectorConfig::TOP_PING, "", "", true},
        {x::SelectorConfig::TOP_THROUGHPUT, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        EXPECT_EQ(selectStrategyLabel(c.strategy, AppLocalizations(Language::zh)), QString::fromUtf8(c.zh));
        EXPECT_EQ(selectStrategyLabel(c.strategy, AppLocalizations(Language::en)), QString::fromUtf8(c.en));
        EXPECT_EQ(strategyBalances(c.strategy), c.balances);
    }
}

TEST(SelectorLabels, BalanceStrategiesInBothLanguagesAndEmptyForOthers) {
    const AppLocalizations zh(Language::zh);
    const AppLocalizations en(Language::en);
    EXPECT_EQ(balanceStrategyLabel(x::SelectorConfig::RANDOM, zh), QString::fromUtf8("随机"));
    EXPECT_EQ(balanceStrategyLabel(x::SelectorConfig::RANDOM, en), QStringLiteral("Random"));
    EXPECT_EQ(balanceStrategyLabel(x::SelectorConfig::MEMORY, zh), QString::fromUtf8("记忆"));
    EXPECT_EQ(balanceStrategyLabel(x::SelectorConfig::MEMORY, en), QStringLiteral("Memory"));
    // The cast makes a value that is neither RANDOM nor MEMORY; it has to give an empty string,
    // not one of the two labels.
    EXPECT_EQ(balanceStrategyLabel(static_cast<x::SelectorConfig::BalanceStrategy>(7), en), QString());
}

TEST(SelectorGridColumns, WholeMultiplesOf300AndOneBelow) {
    // Whole division by 300, raised to at least 1: 599 gives 1, 600 gives 2, 1250 gives 4, and 0
    // still gives 1.
    const std::pair<int, int> cases[] = {{0, 1},   {120, 1}, {299, 1}, {300, 1}, {599, 1},
                                         {600, 2}, {899, 2}, {900, 3}, {1250, 4}};
    for (const auto& [width, columns] : cases) EXPECT_EQ(selectorGridColumns(width), columns) << width;
}

} // namespace
} // namespace nodes
