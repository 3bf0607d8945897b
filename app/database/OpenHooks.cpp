/*
 * Binds each step of the open sequence to the function that carries it out; for a file already at
 * the current version, that step only creates the lookup indexes.
 */
#include "OpenHooks.h"

#include "MigrationSteps.h"
#include "DefaultData.h"
#include "Schema.h"

namespace db {

OpenHooks standardOpenHooks() {
    OpenHooks hooks;
    hooks.createAllTables = [](Connection& connection) { createAllTables(connection); };
    hooks.runMigrationSteps = [](Connection& connection, const DatabaseEnvironment& env, int from, int to) {
        runMigrationSteps(connection, env, from, to);
    };
    hooks.completeCurrentSchema = [](Connection& connection) { createLookupIndexes(connection); };
    hooks.insertDefault = [](Connection& connection, const DatabaseEnvironment& env) {
        insertDefault(connection, env);
    };
    return hooks;
}

} // namespace db
