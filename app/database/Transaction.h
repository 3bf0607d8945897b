#pragma once

#include <QString>

namespace db {

class Connection;

enum class TransactionMode { Deferred, Immediate };

// A block whose statements commit together or not at all. Nested in an open transaction it
// becomes a savepoint, so an inner failure undoes only the inner block. Not committed by the
// time it goes, it rolls back.
class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionMode mode = TransactionMode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    void rollback() noexcept;

    Connection& m_connection;
    QString m_savepoint;
    bool m_done = false;
};

// Runs fn(connection) in a transaction and commits when it returns normally.
template <typename F>
auto inTransaction(Connection& connection, F&& fn, TransactionMode mode = TransactionMode::Deferred) {
    Transaction transaction(connection, mode);
    if constexpr (std::is_void_v<decltype(fn(connection))>) {
        fn(connection);
        transaction.commit();
    } else {
        auto result = fn(connection);
        transaction.commit();
        return result;
    }
}

} // namespace db
