#include "DatabaseSlot.h"

#include "AppDatabase.h"
#include "AppError.h"

namespace db {

DatabaseSlot::DatabaseSlot() = default;
DatabaseSlot::~DatabaseSlot() = default;

void DatabaseSlot::set(std::unique_ptr<AppDatabase> database) {
    if (m_database) throw engine::AppError(QStringLiteral("The database object is already set"));
    if (!database) throw engine::AppError(QStringLiteral("No database object to set"));
    m_database = std::move(database);
}

AppDatabase& DatabaseSlot::get() const {
    if (!m_database) {
        throw engine::AppError(QStringLiteral("The database object is not set: initDatabase did not succeed"));
    }
    return *m_database;
}

void initDatabase(DatabaseSlot& slot, const QString& supportDirectory, DatabaseEnvironment env) {
    const auto logDebug = env.logDebug;
    const auto logError = env.logError;
    const auto reportError = env.reportError;
    try {
        slot.set(std::make_unique<AppDatabase>(supportDirectory, std::move(env)));
    } catch (const std::exception& e) {
        if (logError) logError(QStringLiteral("Error initializing database"), engine::errorText(e));
        if (reportError) reportError(QStringLiteral("init database"), engine::errorText(e));
    }
    if (logDebug) logDebug(QStringLiteral("Database initialized"));
}

} // namespace db
