#pragma once

#include <QString>

#include <memory>

namespace db {

class Connection;
struct DatabaseEnvironment;
struct OpenHooks;

// Opens the file and brings it to the current version: create or upgrade by the stored user
// version, then the default rows and foreign keys. Runs on the database worker. Throws when the
// file cannot be opened, is damaged (isDamagedFile) or an upgrade failed; the file is then left
// as it was.
std::unique_ptr<Connection> openDatabaseFile(const QString& path, const DatabaseEnvironment& env,
                                             const OpenHooks& hooks);

} // namespace db
