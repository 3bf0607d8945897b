#pragma once

namespace db {

class Connection;
struct DatabaseEnvironment;

// Writes the built-in rows that other parts find by name: the group "default", the small and
// large domain and IP sets, the two application sets and the selector "代理". The open runs it in
// one transaction, so the rows commit together with one sync of the file; it is safe to repeat.
// Throws the first failure.
void insertDefault(Connection& connection, const DatabaseEnvironment& env);

} // namespace db
