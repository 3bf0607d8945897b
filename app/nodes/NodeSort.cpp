#include "NodeSort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nodes {
namespace {

using settings::Col;

// Untested rows (ping 0 or below) rank after every tested one in ascending order.
constexpr std::int64_t kUntestedPing = 1'000'000;

// A row's key beside its place, so that the sort moves and compares flat values only. Text keys
// are views into the rows, which outlive the sort.
template <typename Key>
struct KeyedRow {
    Key key;
    std::uint32_t index;
};

// Where each sorted row was in the rows given; filled only when asked for.
using Places = std::vector<std::uint32_t>;

// The rows in the order of their keys, taken out once; ties keep their order.
template <typename Key, typename KeyOf>
NodeRows sortedByKey(const NodeRows& rows, int order, KeyOf keyOf, Places* places) {
    std::vector<KeyedRow<Key>> keyed;
    keyed.reserve(static_cast<std::size_t>(rows.size()));
    std::uint32_t index = 0;
    for (const auto& row : rows) keyed.push_back({keyOf(*row), index++});
    if (order > 0)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.key < a.key; });
    NodeRows sorted(rows.size());
    NodeRowPtr* out = sorted.data();
    for (const KeyedRow<Key>& k : keyed) *out++ = rows[k.index];
    if (places) {
        places->reserve(keyed.size());
        for (const KeyedRow<Key>& k : keyed) places->push_back(k.index);
    }
    return sorted;
}

// Above this many distinct values a key is sorted like any other.
constexpr std::uint64_t kMaxCountedValues = 64;

// A key of a few values (usable): one counting pass places every row in the order a stable sort
// gives, without comparing rows.
template <typename KeyOf>
NodeRows sortedByCount(const NodeRows& rows, int order, KeyOf keyOf, Places* places) {
    std::vector<std::int64_t> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (const auto& row : rows) {
        const std::int64_t key = keyOf(*row);
        keys.push_back(key);
        low = std::min(low, key);
        high = std::max(high, key);
    }
    // Unsigned, so that keys far apart cannot overflow the span.
    const auto offset = [](std::int64_t from, std::int64_t to) {
        return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    };
    if (keys.empty() || offset(low, high) >= kMaxCountedValues)
        return sortedByKey<std::int64_t>(rows, order, keyOf, places);

    // Descending reverses the buckets, never the rows inside one.
    const auto bucketOf = [&](std::int64_t key) {
        return static_cast<std::size_t>(order > 0 ? offset(low, key) : offset(key, high));
    };
    std::vector<std::size_t> next(static_cast<std::size_t>(offset(low, high)) + 2, 0);
    for (const std::int64_t key : keys) ++next[bucketOf(key) + 1];
    for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
    NodeRows sorted(rows.size());
    NodeRowPtr* out = sorted.data();
    if (places) places->resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t at = next[bucketOf(keys[i])]++;
        out[at] = rows[static_cast<qsizetype>(i)];
        if (places) (*places)[at] = static_cast<std::uint32_t>(i);
    }
    return sorted;
}

// A key of two values (active): a stable partition, each row copied as it is read. Copying the
// row pointers costs more than a sort of the bare keys, so the rows are visited once only.
template <typename GoesFirst>
NodeRows partitioned(const NodeRows& rows, GoesFirst goesFirst, Places* places) {
    NodeRows sorted(rows.size());
    NodeRowPtr* const begin = sorted.data();
    NodeRowPtr* front = begin;
    NodeRowPtr* const end = front + sorted.size();
    NodeRowPtr* back = end;
    if (places) places->resize(static_cast<std::size_t>(rows.size()));
    std::uint32_t index = 0;
    for (const auto& row : rows) {
        NodeRowPtr* const at = goesFirst(*row) ? front++ : --back;
        *at = row;
        if (places) (*places)[static_cast<std::size_t>(at - begin)] = index;
        ++index;
    }
    std::reverse(back, end);  // filled from the end
    if (places) std::reverse(places->begin() + (back - begin), places->end());
    return sorted;
}

double speedKey(const NodeRow& row) {
    // A NaN written by another program would break the ordering the sort relies on.
    const double speed = row.handler.speed;
    return std::isnan(speed) ? -std::numeric_limits<double>::infinity() : speed;
}

NodeRows sortedBy(const NodeRows& rows, const NodeSortSpec& sort, Places* places) {
    const int order = sort.order;
    switch (sort.column) {
    case Col::countryIcon:
        return sortedByKey<QStringView>(rows, order,
                                        [](const NodeRow& r) { return QStringView(r.handler.countryCode); }, places);
    case Col::remark:
    case Col::remarkProtocol:
        return sortedByKey<QStringView>(rows, order, [](const NodeRow& r) { return QStringView(r.name); }, places);
    case Col::protocol:
        return sortedByKey<QStringView>(
            rows, order, [](const NodeRow& r) { return QStringView(r.protocolText); }, places);
    case Col::usable:
        // 1 (tested) and 2 (rechecked) both mean usable.
        return sortedByCount(
            rows, order, [](const NodeRow& r) { return std::min<std::int64_t>(r.handler.ok, 1); }, places);
    case Col::speed:
        return sortedByKey<double>(rows, order, speedKey, places);
    case Col::ping:
        return sortedByKey<std::int64_t>(
            rows, order, [](const NodeRow& r) { return r.handler.ping <= 0 ? kUntestedPing : r.handler.ping; },
            places);
    case Col::active:
        // Unselected rows rank before selected ones in ascending order.
        return partitioned(rows, [order](const NodeRow& r) { return r.handler.selected == (order < 0); }, places);
    case Col::select:
    case Col::address:
    case Col::sni:
        break;
    }
    return rows;
}

NodeRows inUseFirst(const NodeRows& rows, std::int64_t inUse4, std::int64_t inUse6, Places* places) {
    if (inUse4 == 0 && inUse6 == 0) return rows;
    NodeRows inUse;
    NodeRows others;
    others.reserve(rows.size());
    Places inUsePlaces;
    Places otherPlaces;
    std::uint32_t index = 0;
    for (const auto& row : rows) {
        const auto id = row->id();
        const bool first = id == inUse4 || id == inUse6;
        (first ? inUse : others).push_back(row);
        if (places) (first ? inUsePlaces : otherPlaces).push_back(index);
        ++index;
    }
    if (inUse.isEmpty()) return rows;
    if (places) {
        *places = std::move(inUsePlaces);
        places->insert(places->end(), otherPlaces.begin(), otherPlaces.end());
    }
    return inUse + others;
}

NodeRows sorted(const NodeRows& rows, const std::optional<NodeSortSpec>& sort, std::int64_t inUse4,
                std::int64_t inUse6, Places* places) {
    if (!sort) return inUseFirst(rows, inUse4, inUse6, places);
    if (sort->order == 0) return rows;
    return sortedBy(rows, *sort, places);
}

} // namespace

NodeRows sortNodeRows(const NodeRows& rows, const std::optional<NodeSortSpec>& sort, std::int64_t inUse4,
                      std::int64_t inUse6) {
    return sorted(rows, sort, inUse4, inUse6, nullptr);
}

SortedNodeRows sortNodeRowsWithPlaces(const NodeRows& rows, const std::optional<NodeSortSpec>& sort,
                                      std::int64_t inUse4, std::int64_t inUse6) {
    SortedNodeRows result;
    result.rows = sorted(rows, sort, inUse4, inUse6, &result.from);
    return result;
}

NodeRows putInUseFirst(const NodeRows& rows, std::int64_t inUse4, std::int64_t inUse6) {
    return inUseFirst(rows, inUse4, inUse6, nullptr);
}

std::int64_t inUseIdOfTag(std::string_view tag) {
    if (tag.empty()) return 0;
    std::int64_t value = 0;
    for (const char c : tag) {
        if (c < '0' || c > '9') return 0;
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace nodes
