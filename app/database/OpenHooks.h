#pragma once

#include <functional>

namespace db {

class Connection;
struct DatabaseEnvironment;

inline constexpr int kSchemaVersion = 5;

// The schema work that the open sequence runs. The standard set creates the tables of the
// current version, migrates older files and writes the default rows.
struct OpenHooks {
    // New file: creates every table (and its indexes) that does not exist yet.
    std::function<void(Connection&)> createAllTables;
    // Older file, inside the upgrade transaction: runs the steps from one version to the other.
    std::function<void(Connection&, const DatabaseEnvironment&, int from, int to)> runMigrationSteps;
    // Current file written by an earlier release: adds what such a file may lack.
    std::function<void(Connection&)> completeCurrentSchema;
    // Every open: writes the built-in rows.
    std::function<void(Connection&, const DatabaseEnvironment&)> insertDefault;
};

OpenHooks standardOpenHooks();

} // namespace db
