#include "Transaction.h"

#include "Connection.h"

#include <sqlite3.h>

namespace db {

Transaction::Transaction(Connection& connection, TransactionMode mode) : m_connection(connection) {
    if (connection.inTransaction()) {
        m_savepoint = QStringLiteral("sp_%1").arg(connection.transactionDepth());
        connection.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        connection.exec(mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                           : QStringLiteral("BEGIN"));
    }
    connection.beginLevel();
}

Transaction::~Transaction() {
    if (!m_done) rollback();
}

void Transaction::commit() {
    m_connection.exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                            : QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    m_connection.commitLevel();
}

void Transaction::rollback() noexcept {
    m_done = true;
    // A failed COMMIT may already have ended the transaction; only roll back what is open.
    sqlite3* handle = m_connection.handle();
    if (m_savepoint.isEmpty()) {
        if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sql = ("ROLLBACK TO " + m_savepoint + "; RELEASE " + m_savepoint).toUtf8();
        sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    }
    m_connection.rollbackLevel();
}

} // namespace db
