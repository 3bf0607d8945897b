/*
 * Gives the two-language labels of a selector's strategies and tells whether a selecting strategy
 * leaves anything to balance.
 */
#include "SelectorLabels.h"

namespace nodes {

QString selectStrategyLabel(x::SelectorConfig::SelectingStrategy strategy, const settings::AppLocalizations& texts) {
    switch (strategy) {
    case x::SelectorConfig::ALL: return texts.text(QStringLiteral("全部"), QStringLiteral("All"));
    case x::SelectorConfig::ALL_OK: return texts.text(QStringLiteral("可用"), QStringLiteral("Usable"));
    case x::SelectorConfig::LEAST_PING: return texts.text(QStringLiteral("最低延迟"), QStringLiteral("Lowest Latency"));
    case x::SelectorConfig::MOST_THROUGHPUT:
        return texts.text(QStringLiteral("最高速度"), QStringLiteral("Speed Highest"));
    // Covers values outside the four labelled ones, so a stored value unknown here yields an empty
    // chip text rather than a wrong one.
    default: return {};
    }
}

QString balanceStrategyLabel(x::SelectorConfig::BalanceStrategy strategy, const settings::AppLocalizations& texts) {
    switch (strategy) {
    case x::SelectorConfig::RANDOM: return texts.text(QStringLiteral("随机"), QStringLiteral("Random"));
    case x::SelectorConfig::MEMORY: return texts.text(QStringLiteral("记忆"), QStringLiteral("Memory"));
    default: return {};
    }
}

bool strategyBalances(x::SelectorConfig::SelectingStrategy strategy) {
    // Written as an exclusion: ALL and ALL_OK give true, and so would a strategy added later until
    // it is listed here.
    return strategy != x::SelectorConfig::LEAST_PING && strategy != x::SelectorConfig::MOST_THROUGHPUT;
}

} // namespace nodes
