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

// The rows in the order of their keys, taken out once; ties keep their order.
template <typename Key, typename KeyOf>
NodeRows sortedByKey(const NodeRows& rows, int order, KeyOf keyOf) {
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
    return sorted;
}

// Above this many distinct values a key is sorted like any other.
constexpr std::uint64_t kMaxCountedValues = 64;

// A key of a few values (usable): one counting pass places every row in the order a stable sort
// gives, without comparing rows.
template <typename KeyOf>
NodeRows sortedByCount(const NodeRows& rows, int order, KeyOf keyOf) {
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
    if (keys.empty() || offset(low, high) >= kMaxCountedValues) return sortedByKey<std::int64_t>(rows, order, keyOf);

    // Descending reverses the buckets, never the rows inside one.
    const auto bucketOf = [&](std::int64_t key) {
        return static_cast<std::size_t>(order > 0 ? offset(low, key) : offset(key, high));
    };
    std::vector<std::size_t> next(static_cast<std::size_t>(offset(low, high)) + 2, 0);
    for (const std::int64_t key : keys) ++next[bucketOf(key) + 1];
    for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
    NodeRows sorted(rows.size());
    NodeRowPtr* out = sorted.data();
    for (std::size_t i = 0; i < keys.size(); ++i) out[next[bucketOf(keys[i])]++] = rows[static_cast<qsizetype>(i)];
    return sorted;
}

// A key of two values (active): a stable partition, each row copied as it is read. Copying the
// row pointers costs more than a sort of the bare keys, so the rows are visited once only.
template <typename GoesFirst>
NodeRows partitioned(const NodeRows& rows, GoesFirst goesFirst) {
    NodeRows sorted(rows.size());
    NodeRowPtr* front = sorted.data();
    NodeRowPtr* const end = front + sorted.size();
    NodeRowPtr* back = end;
    for (const auto& row : rows) {
        if (goesFirst(*row))
            *front++ = row;
        else
            *--back = row;
    }
    std::reverse(back, end);  // filled from the end
    return sorted;
}

double speedKey(const NodeRow& row) {
    // A NaN written by another program would break the ordering the sort relies on.
    const double speed = row.handler.speed;
    return std::isnan(speed) ? -std::numeric_limits<double>::infinity() : speed;
}

NodeRows sortedBy(const NodeRows& rows, const NodeSortSpec& sort) {
    const int order = sort.order;
    switch (sort.column) {
    case Col::countryIcon:
        return sortedByKey<QStringView>(rows, order,
                                        [](const NodeRow& r) { return QStringView(r.handler.countryCode); });
    case Col::remark:
    case Col::remarkProtocol:
        return sortedByKey<QStringView>(rows, order, [](const NodeRow& r) { return QStringView(r.name); });
    case Col::protocol:
        return sortedByKey<QStringView>(rows, order, [](const NodeRow& r) { return QStringView(r.protocolText); });
    case Col::usable:
        // 1 (tested) and 2 (rechecked) both mean usable.
        return sortedByCount(rows, order, [](const NodeRow& r) { return std::min<std::int64_t>(r.handler.ok, 1); });
    case Col::speed:
        return sortedByKey<double>(rows, order, speedKey);
    case Col::ping:
        return sortedByKey<std::int64_t>(rows, order, [](const NodeRow& r) {
            return r.handler.ping <= 0 ? kUntestedPing : r.handler.ping;
        });
    case Col::active:
        // Unselected rows rank before selected ones in ascending order.
        return partitioned(rows, [order](const NodeRow& r) { return r.handler.selected == (order < 0); });
    case Col::select:
    case Col::address:
    case Col::sni:
        break;
    }
    return rows;
}

} // namespace

NodeRows sortNodeRows(const NodeRows& rows, const std::optional<NodeSortSpec>& sort, std::int64_t inUse4,
                      std::int64_t inUse6) {
    if (!sort) return putInUseFirst(rows, inUse4, inUse6);
    if (sort->order == 0) return rows;
    return sortedBy(rows, *sort);
}

NodeRows putInUseFirst(const NodeRows& rows, std::int64_t inUse4, std::int64_t inUse6) {
    if (inUse4 == 0 && inUse6 == 0) return rows;
    NodeRows inUse;
    NodeRows others;
    others.reserve(rows.size());
    for (const auto& row : rows) {
        const auto id = row->id();
        ((id == inUse4 || id == inUse6) ? inUse : others).push_back(row);
    }
    if (inUse.isEmpty()) return rows;
    return inUse + others;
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
