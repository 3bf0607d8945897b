/*
 * Registers one benchmark pair per column, setting sortNodeRows on whole rows against a plain sort
 * of bare keys. registerSortPairs supplies a lambda that reads the column's key; registerColumn
 * runs it over the rows once, at registration, and moves the resulting vector into the bare side's
 * body. The list side holds a reference and reads the rows when it runs, so rows changed in
 * between would leave the two sides sorting different data.
 */
#include "SortPairs.h"

#include "NodeSort.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {
namespace {

using settings::Col;

constexpr int kSortRounds = 7;
constexpr int kSortIterations = 20;

// The keys the list sorts each column by, as NodeSort.cpp takes them.
template <typename Key>
std::vector<Key> keysOf(const nodes::NodeRows& rows, const std::function<Key(const nodes::NodeRow&)>& keyOf) {
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const nodes::NodeRowPtr& row : rows) keys.push_back(keyOf(*row));
    return keys;
}

template <typename Key>
BenchBody bareSort(std::vector<Key> keys) {
    return [keys = std::move(keys)](benchmark::State& state) {
        std::vector<Key> sorted;
        for (auto _ : state) {
            state.PauseTiming();
            // Brings back the unsorted order, untimed; without it, iterations after the first
            // would sort keys already in order.
            sorted = keys;
            state.ResumeTiming();
            std::stable_sort(sorted.begin(), sorted.end());
            benchmark::ClobberMemory();
        }
    };
}

BenchBody listSort(const nodes::NodeRows& rows, Col column) {
    return [&rows, column](benchmark::State& state) {
        const std::optional<nodes::NodeSortSpec> sort = nodes::NodeSortSpec{column, 1};
        nodes::NodeRows sorted;
        for (auto _ : state) {
            state.PauseTiming();
            sorted = {};  // freed outside the time, as the bare keys are
            state.ResumeTiming();
            sorted = nodes::sortNodeRows(rows, sort, 0, 0);
            benchmark::ClobberMemory();
        }
        // Looks at the length of the last iteration's result; the order is not checked.
        if (sorted.size() != rows.size()) state.SkipWithError("the sort lost rows");
    };
}

// Key must be named by the caller, as it cannot be deduced from a lambda passed for a
// std::function.
template <typename Key>
void registerColumn(const nodes::NodeRows& rows, const PairSides& sides, const std::string& name, Col column,
                    const std::function<Key(const nodes::NodeRow&)>& keyOf) {
    registerPair(sides, "Sort/" + name, kSortRounds, kSortIterations, listSort(rows, column),
                 bareSort(keysOf(rows, keyOf)));
}

} // namespace

void registerSortPairs(const nodes::NodeRows& rows, const PairSides& sides) {
    using nodes::NodeRow;
    registerColumn<QString>(rows, sides, "country", Col::countryIcon,
                            [](const NodeRow& r) { return r.handler.countryCode; });
    registerColumn<QString>(rows, sides, "remark", Col::remark,
                            [](const NodeRow& r) { return r.name; });
    registerColumn<QString>(rows, sides, "protocol", Col::protocol, [](const NodeRow& r) { return r.protocolText; });
    // Positive values collapse to 1, so 3 and 250 tie and keep their relative order; zero stays
    // below them.
    registerColumn<std::int64_t>(rows, sides, "usable", Col::usable,
                                 [](const NodeRow& r) { return std::min<std::int64_t>(r.handler.ok, 1); });
    registerColumn<double>(rows, sides, "speed", Col::speed, [](const NodeRow& r) { return r.handler.speed; });
    // A ping of zero or less becomes 1,000,000, so a row with 0 sorts after one with 80.
    registerColumn<std::int64_t>(rows, sides, "ping", Col::ping, [](const NodeRow& r) {
        return r.handler.ping <= 0 ? std::int64_t{1'000'000} : r.handler.ping;
    });
    registerColumn<int>(rows, sides, "active", Col::active,
                        [](const NodeRow& r) { return r.handler.selected ? 1 : -1; });
}

} // namespace bench
