#pragma once

#include "TableUpdate.h"

#include <vector>

namespace db {

// A change of the source table that also changes the affected table (a cascading foreign key).
struct CascadeRule {
    QString sourceTable;
    UpdateKind sourceKind;
    QString affectedTable;
    UpdateKind affectedKind;
};

const std::vector<CascadeRule>& cascadeRules();

// The given updates and every update that the rules reach from them, transitively.
TableUpdates applyCascades(const TableUpdates& updates,
                           const std::vector<CascadeRule>& rules = cascadeRules());

} // namespace db
