#include "OpenHooks.h"

#include "AppError.h"
#include "DefaultData.h"
#include "Schema.h"

namespace db {

OpenHooks standardOpenHooks() {
    OpenHooks hooks;
    hooks.createAllTables = [](Connection& connection) { createAllTables(connection); };
    hooks.runMigrationSteps = [](Connection&, int from, int) {
        throw engine::AppError(QStringLiteral("Unknown migration from %1").arg(from));
    };
    hooks.completeCurrentSchema = [](Connection& connection) { createSetNameIndexes(connection); };
    hooks.insertDefault = [](Connection& connection, const DatabaseEnvironment& env) {
        insertDefault(connection, env);
    };
    return hooks;
}

} // namespace db
