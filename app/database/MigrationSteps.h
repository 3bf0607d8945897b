#pragma once

namespace db {

class Connection;
struct DatabaseEnvironment;

// Brings a file from one schema version to the other, one step at a time, recording each
// version reached. Runs inside the upgrade transaction; the first failing step ends it.
void runMigrationSteps(Connection& connection, const DatabaseEnvironment& env, int from, int to);

// Runs the step that starts at version and returns the version it reaches. Throws
// "Unknown migration from N" for a version without a step.
int migrationSteps(int version, Connection& connection, const DatabaseEnvironment& env);

} // namespace db
