#pragma once

#include "AppDatabase.h"
#include "Await.h"
#include "RecordingEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace db::testing {

// A fresh folder per test with a database file in it, opened through AppDatabase.
class DatabaseFixture : public ::testing::Test {
protected:
    QString supportDir() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.filePath("x_database.sqlite"); }

    std::unique_ptr<AppDatabase> makeDatabase(OpenHooks hooks = standardOpenHooks());
    AppDatabase& database();  // made on first use with the standard hooks

    // Runs fn on the worker of database() and waits for it.
    template <typename F>
    auto onWorker(F fn) {
        return awaitTask(database().run(std::move(fn)));
    }
    // Every live-query rerun that the changes so far caused has been delivered: the worker takes
    // jobs in order and hands their results back in order.
    void workerCaughtUp();

    // A direct connection to the file, beside the worker's.
    std::unique_ptr<Connection> rawConnection() const { return Connection::open(dbPath()); }

    QTemporaryDir m_dir;
    RecordingEnvironment recorder{m_dir.path()};
    std::unique_ptr<AppDatabase> m_database;
};

// The schema objects as SQLite keeps them, one statement a line, in creation order.
QString schemaDump(Connection& connection);
int queryInt(Connection& connection, const QString& sql);
QString readFixture(const QString& name);

} // namespace db::testing
