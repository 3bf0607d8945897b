#pragma once

#include "DatabaseEnvironment.h"

#include <memory>

namespace db {

class AppDatabase;

// Holds the application's one database object: written once, read only after that. Reading an
// empty slot or writing a full one throws instead of handing out nothing.
class DatabaseSlot {
public:
    DatabaseSlot();
    ~DatabaseSlot();
    DatabaseSlot(const DatabaseSlot&) = delete;
    DatabaseSlot& operator=(const DatabaseSlot&) = delete;

    void set(std::unique_ptr<AppDatabase> database);
    AppDatabase& get() const;
    bool isSet() const { return m_database != nullptr; }

private:
    std::unique_ptr<AppDatabase> m_database;
};

// Creates the database object over the support directory and stores it; opens nothing. A
// failure is logged and reported, never thrown: start-up goes on without a database.
void initDatabase(DatabaseSlot& slot, const QString& supportDirectory, DatabaseEnvironment env);

} // namespace db
