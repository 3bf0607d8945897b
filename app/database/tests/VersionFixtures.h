#pragma once

#include "Connection.h"

#include <google/protobuf/message.h>

#include <QByteArray>
#include <QString>

namespace db::testing {

// Writes a database file the way version 1, 2, 3 or 4 stored it: that version's tables from
// its frozen SQL (fixtures/schema_v<version>.sql), a few rows with real message BLOBs, and its
// user version.
class VersionFixture {
public:
    VersionFixture(const QString& path, int version);

    Connection& connection() { return *m_connection; }
    void exec(const QString& sql) { m_connection->exec(sql); }
    // Inserts a row with bound values into the table as the version stores it.
    void insert(const QString& table, const QStringList& columns, const std::vector<SqlValue>& values);

    // Typical rows of each version.
    void addVersion2Rows();
    void addVersion4Rows();

private:
    std::unique_ptr<Connection> m_connection;
    int m_version;
};

QByteArray blob(const google::protobuf::Message& message);

} // namespace db::testing
