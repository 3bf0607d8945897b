#pragma once

#include "RatioReporter.h"

#include "NodeRow.h"

namespace bench {

// The node list's sort of the rows by each sortable column, ascending, beside std::stable_sort of
// that column's keys taken out beforehand. The rows must outlive the run.
void registerSortPairs(const nodes::NodeRows& rows, const PairSides& sides);

} // namespace bench
