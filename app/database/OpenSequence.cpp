#include "OpenSequence.h"

#include "AppError.h"
#include "Connection.h"
#include "DamagedDatabase.h"
#include "DatabaseEnvironment.h"
#include "Executor.h"
#include "OpenHooks.h"
#include "SqlError.h"
#include "Transaction.h"

namespace db {
namespace {

using namespace std::chrono_literals;

constexpr int kCreateAttempts = 3;
constexpr int kDefaultAttempts = 5;

// The snack bar is a UI matter: the shell words the failure on the UI thread when it is shown.
void showFailure(const DatabaseEnvironment& env, const QString& zhLead, const QString& enLead, const QString& reason) {
    if (!env.showFailure) return;
    engine::postToUi([show = env.showFailure, zhLead, enLead, reason] { show(zhLead, enLead, reason); });
}

void report(const DatabaseEnvironment& env, const QString& tag, const QString& error) {
    if (env.reportError) env.reportError(tag, error);
}

void logError(const DatabaseEnvironment& env, const QString& message, const QString& error) {
    if (env.logError) env.logError(message, error);
}

void pause(const DatabaseEnvironment& env, std::chrono::milliseconds duration) {
    if (env.sleep) env.sleep(duration);
}

void setBusyTimeout(Connection& connection, const DatabaseEnvironment& env) {
    try {
        connection.exec(QStringLiteral("PRAGMA busy_timeout = 1000"));
    } catch (const std::exception& e) {
        report(env, QStringLiteral("beforeOpen busy_timeout"), engine::errorText(e));
    }
}

// True when every table exists; only then may the file claim the current version.
bool runCreateHook(Connection& connection, const DatabaseEnvironment& env, const OpenHooks& hooks) {
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        try {
            // One transaction, not one commit and file sync per table and index; a failed attempt
            // leaves no half-made schema behind.
            inTransaction(connection, hooks.createAllTables, TransactionMode::Immediate);
            return true;
        } catch (const std::exception& e) {
            const QString text = engine::errorText(e);
            logError(env, QStringLiteral("onCreate createAll"), text);
            if (attempt == kCreateAttempts) {
                report(env, QStringLiteral("onCreate createAll"), text);
                showFailure(env, QStringLiteral("初始化数据库失败"), QStringLiteral("Failed to create database tables"),
                            text);
                return false;
            }
        }
        pause(env, 100ms);
    }
    return false;
}

void runUpgradeHook(Connection& connection, const DatabaseEnvironment& env, const OpenHooks& hooks,
                    int storedVersion) {
    try {
        // Honoured only outside a transaction.
        connection.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // A file of a newer release runs no step and keeps its version.
        if (storedVersion < kSchemaVersion) {
            inTransaction(
                connection,
                [&](Connection& c) { hooks.runMigrationSteps(c, env, storedVersion, kSchemaVersion); },
                TransactionMode::Immediate);
        }
    } catch (const std::exception& e) {
        report(env, QStringLiteral("onUpgrade"), engine::errorText(e));
        throw;
    }
}

void runBeforeOpenHook(Connection& connection, const DatabaseEnvironment& env, const OpenHooks& hooks) {
    setBusyTimeout(connection, env);
    for (int attempt = 1; attempt <= kDefaultAttempts; ++attempt) {
        bool locked = false;
        QString text;
        try {
            // All rows or none, in one commit rather than one per row.
            inTransaction(
                connection, [&](Connection& c) { hooks.insertDefault(c, env); }, TransactionMode::Immediate);
            break;
        } catch (const engine::AppError& e) {
            text = e.text();
            locked = isBusyOrLocked(e);
        } catch (const std::exception& e) {
            text = engine::errorText(e);
        }
        logError(env, QStringLiteral("Error inserting default (attempt %1/%2)").arg(attempt).arg(kDefaultAttempts),
                 text);
        if (attempt == kDefaultAttempts) {
            report(env, QStringLiteral("insertDefault"), text);
            showFailure(env, QStringLiteral("数据库添加默认数据失败"),
                        QStringLiteral("Failed to insert default data into database"), text);
            break;
        }
        if (locked) {
            if (env.logDebug) env.logDebug(QStringLiteral("Database locked, waiting 200ms before retry"));
            pause(env, 200ms);
        }
    }
    // Switched on whatever the default rows did: without it deletes would not cascade.
    try {
        connection.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (const std::exception& e) {
        report(env, QStringLiteral("beforeOpen enable foreign keys"), engine::errorText(e));
    }
}

} // namespace

std::unique_ptr<Connection> openDatabaseFile(const QString& path, const DatabaseEnvironment& env,
                                             const OpenHooks& hooks) {
    auto connection = Connection::open(path);
    // Before any schema work: the core may hold a lock on the same file.
    setBusyTimeout(*connection, env);
    // Before anything is written: default rows put into a damaged file would only bury the
    // damage, and the catalogue would come up empty.
    checkIntact(*connection);
    const int storedVersion = connection->userVersion();
    bool recordCurrent = false;
    if (storedVersion == 0) {
        recordCurrent = runCreateHook(*connection, env, hooks);
    } else if (storedVersion != kSchemaVersion) {
        runUpgradeHook(*connection, env, hooks, storedVersion);
    } else if (hooks.completeCurrentSchema) {
        try {
            hooks.completeCurrentSchema(*connection);
        } catch (const std::exception& e) {
            logError(env, QStringLiteral("complete schema"), engine::errorText(e));
            report(env, QStringLiteral("complete schema"), engine::errorText(e));
        }
    }
    runBeforeOpenHook(*connection, env, hooks);
    if (recordCurrent) connection->setUserVersion(kSchemaVersion);
    return connection;
}

} // namespace db
