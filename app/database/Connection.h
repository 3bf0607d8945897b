#pragma once

#include "Statement.h"
#include "TableUpdate.h"

#include <QHashFunctions>

#include <unordered_map>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

class Connection;

// A statement borrowed from the connection's cache; reset and handed back when it goes.
class CachedStatement {
public:
    CachedStatement(Statement& statement, bool* inUse) : m_statement(&statement), m_inUse(inUse) {}
    CachedStatement(Statement owned);
    ~CachedStatement();
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    CachedStatement& operator=(CachedStatement&&) = delete;

    Statement& operator*() const { return *m_statement; }
    Statement* operator->() const { return m_statement; }

private:
    std::unique_ptr<Statement> m_owned;
    Statement* m_statement;
    bool* m_inUse = nullptr;
};

// The one SQLite connection of a database, used on one thread. It keeps prepared statements
// and records which tables the committed writes changed.
class Connection {
public:
    // Opens the file, creating it 0600 when missing (an existing one loses the rights of group and
    // others); throws with SQLite's text and code, or the system's reason the file cannot be made.
    static std::unique_ptr<Connection> open(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL without parameters (schema statements, pragmas); may hold several statements.
    void exec(const QString& sql);
    Statement prepare(const QString& sql);
    // The prepared statement for sql, reused across calls; prepared afresh while borrowed.
    CachedStatement cached(const QString& sql);
    // The same, found by a key that stands for the SQL text, so hot paths skip building and
    // hashing it: findKeyed answers none until cacheKeyed has stored the text for the key.
    std::optional<CachedStatement> findKeyed(const void* owner, std::uint64_t key);
    CachedStatement cacheKeyed(const void* owner, std::uint64_t key, const QString& sql);

    std::int64_t lastInsertRowid() const;
    int changes() const;
    int userVersion();
    void setUserVersion(int version);
    QString path() const { return m_path; }

    // Records a change; it counts once the enclosing transaction commits (at once outside one).
    void noteChange(const QString& table, UpdateKind kind);
    // The changes committed since the last call.
    TableUpdates takeCommittedChanges();

    int transactionDepth() const { return static_cast<int>(m_marks.size()); }
    bool inTransaction() const { return !m_marks.empty(); }

    sqlite3* handle() const { return m_handle.get(); }

private:
    friend class Transaction;
    struct Close {
        void operator()(sqlite3* connection) const;
    };
    struct CacheEntry {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
    };
    Connection(sqlite3* handle, QString path);
    void beginLevel();
    void commitLevel();
    void rollbackLevel();

    std::unique_ptr<sqlite3, Close> m_handle;
    QString m_path;
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    std::unordered_map<QString, CacheEntry, TextHash> m_cache;
    struct SqlKey {
        const void* owner;
        std::uint64_t key;
        bool operator==(const SqlKey&) const = default;
    };
    struct SqlKeyHash {
        std::size_t operator()(const SqlKey& k) const noexcept {
            return std::hash<const void*>()(k.owner) ^ (std::hash<std::uint64_t>()(k.key) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::unordered_map<SqlKey, CacheEntry*, SqlKeyHash> m_keyed;
    CachedStatement borrow(CacheEntry& entry, const QString& sql);
    std::vector<TableUpdate> m_pending;
    std::vector<std::size_t> m_marks;
    TableUpdates m_committed;
};

} // namespace db
