#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace core {

[[noreturn]] void throwNotSingleRow(std::size_t count);
[[noreturn]] void throwTooManyRows(std::size_t count);

// The only row of a query; none or several is an error.
template <typename Row>
Row querySingle(std::vector<Row> rows) {
    if (rows.size() != 1) throwNotSingleRow(rows.size());
    return std::move(rows.front());
}

// The row of a query that yields at most one; several is an error.
template <typename Row>
std::optional<Row> querySingleOrNull(std::vector<Row> rows) {
    if (rows.empty()) return std::nullopt;
    if (rows.size() > 1) throwTooManyRows(rows.size());
    return std::move(rows.front());
}

} // namespace core
