#pragma once

#include "NodeListState.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nodes {

// The table's order: with a sort, the rows by that column's key (ties keep their order);
// without one, the rows the core uses first. The keys are computed once per row.
NodeRows sortNodeRows(const NodeRows& rows, const std::optional<NodeSortSpec>& sort, std::int64_t inUse4,
                      std::int64_t inUse6);

// A sort's rows beside the place each had in the rows sorted: rows[i] was at from[i]. `from` is
// empty when the rows came back as they were given.
struct SortedNodeRows {
    NodeRows rows;
    std::vector<std::uint32_t> from;
};

// As sortNodeRows, with the places the rows came from.
SortedNodeRows sortNodeRowsWithPlaces(const NodeRows& rows, const std::optional<NodeSortSpec>& sort,
                                      std::int64_t inUse4, std::int64_t inUse6);

// The rows whose id is either in-use id first, both parts in their order; unchanged when both
// ids are 0.
NodeRows putInUseFirst(const NodeRows& rows, std::int64_t inUse4, std::int64_t inUse6);

// A tag the core reports in use, as a node id: decimal digits that fit, else 0 ("direct", "",
// "12abc", a number too long).
std::int64_t inUseIdOfTag(std::string_view tag);

} // namespace nodes
