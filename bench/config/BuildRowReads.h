#pragma once

#include <cstddef>

namespace db {
class AppDatabase;
}

namespace bench {

// How many rows of each kind the reads of one build yielded.
struct BuildRowCounts {
    std::size_t nodes = 0;
    std::size_t selectors = 0;
    std::size_t domains = 0;
};

// Reads what one configuration build over the fixture reads: the build's own row reader with
// the same arguments, parsing the same columns, one read transaction per section as the
// builder takes them. Nothing is built from the rows.
BuildRowCounts readBuildRows(db::AppDatabase& database);

} // namespace bench
