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

template <typename Key, typename KeyOf>
NodeRows sortedByKey(const NodeRows& rows, int order, KeyOf keyOf) {
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const auto& row : rows) keys.push_back(keyOf(*row));
    std::vector<std::size_t> index(keys.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    if (order > 0)
        std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    else
        std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return keys[b] < keys[a]; });
    NodeRows sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : index) sorted.push_back(rows[static_cast<qsizetype>(i)]);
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
        return sortedByKey<QString>(rows, order, [](const NodeRow& r) { return r.handler.countryCode; });
    case Col::remark:
    case Col::remarkProtocol:
        return sortedByKey<QString>(rows, order, [](const NodeRow& r) { return r.name; });
    case Col::protocol:
        return sortedByKey<QString>(rows, order, [](const NodeRow& r) { return r.protocolText; });
    case Col::usable:
        // 1 (tested) and 2 (rechecked) both mean usable.
        return sortedByKey<std::int64_t>(rows, order, [](const NodeRow& r) { return std::min<std::int64_t>(r.handler.ok, 1); });
    case Col::speed:
        return sortedByKey<double>(rows, order, speedKey);
    case Col::ping:
        return sortedByKey<std::int64_t>(rows, order, [](const NodeRow& r) {
            return r.handler.ping <= 0 ? kUntestedPing : r.handler.ping;
        });
    case Col::active:
        return sortedByKey<int>(rows, order, [](const NodeRow& r) { return r.handler.selected ? 1 : -1; });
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
