#include "Connection.h"

#include "PrivateFiles.h"
#include "SqlError.h"

#include <sqlite3.h>

namespace db {

namespace {
constexpr std::size_t kMaxCachedStatements = 256;
} // namespace

CachedStatement::CachedStatement(Statement owned)
    : m_owned(std::make_unique<Statement>(std::move(owned))), m_statement(m_owned.get()) {}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : m_owned(std::move(other.m_owned)), m_statement(other.m_statement),
      m_inUse(std::exchange(other.m_inUse, nullptr)) {
    other.m_statement = nullptr;
}

CachedStatement::~CachedStatement() {
    if (!m_statement) return;
    m_statement->reset();
    if (m_inUse) *m_inUse = false;
}

void Connection::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

Connection::Connection(sqlite3* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}

Connection::~Connection() {
    // Statements must be finalised before the connection closes.
    m_cache.clear();
}

std::unique_ptr<Connection> Connection::open(const QString& path) {
    // SQLite gives its journal and WAL files the mode of the main file, so that one comes first.
    engine::createPrivateFile(path);
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    std::unique_ptr<sqlite3, Close> handle(raw);
    if (rc != SQLITE_OK) throwSqliteError(handle.get(), rc);
    sqlite3_extended_result_codes(handle.get(), 1);
    return std::unique_ptr<Connection>(new Connection(handle.release(), path));
}

void Connection::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_handle.get(), text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(m_handle.get(), rc);
}

Statement Connection::prepare(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(m_handle.get(), text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        throwSqliteError(m_handle.get(), rc);
    }
    return Statement(m_handle.get(), raw);
}

CachedStatement Connection::cached(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        // Statements with id lists of every length would otherwise pile up here.
        if (m_cache.size() >= kMaxCachedStatements) return CachedStatement(prepare(sql));
        CacheEntry entry;
        entry.statement = std::make_unique<Statement>(prepare(sql));
        it = m_cache.emplace(sql, std::move(entry)).first;
    }
    return borrow(it->second, sql);
}

std::optional<CachedStatement> Connection::findKeyed(const void* owner, std::uint64_t key) {
    const auto it = m_keyed.find(SqlKey{owner, key});
    if (it == m_keyed.end()) return std::nullopt;
    return borrow(*it->second, QString());
}

CachedStatement Connection::cacheKeyed(const void* owner, std::uint64_t key, const QString& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        CacheEntry entry;
        entry.statement = std::make_unique<Statement>(prepare(sql));
        it = m_cache.emplace(sql, std::move(entry)).first;
    }
    m_keyed[SqlKey{owner, key}] = &it->second;
    return borrow(it->second, sql);
}

CachedStatement Connection::borrow(CacheEntry& entry, const QString& sql) {
    if (entry.inUse) return CachedStatement(prepare(sql.isEmpty() ? entry.statement->sql() : sql));
    entry.inUse = true;
    return CachedStatement(*entry.statement, &entry.inUse);
}

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(m_handle.get()); }

int Connection::changes() const { return sqlite3_changes(m_handle.get()); }

int Connection::userVersion() {
    auto statement = cached(QStringLiteral("PRAGMA user_version"));
    statement->step();
    return static_cast<int>(statement->columnInt(0));
}

void Connection::setUserVersion(int version) {
    // PRAGMA takes no parameters; the value is an integer, never outside text.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void Connection::noteChange(const QString& table, UpdateKind kind) {
    if (m_marks.empty()) {
        m_committed.insert(TableUpdate{table, kind});
        return;
    }
    // Bulk writes note the same change many times; once per level is enough.
    const std::size_t levelStart = m_marks.back();
    for (std::size_t i = levelStart; i < m_pending.size(); ++i)
        if (m_pending[i].kind == kind && m_pending[i].table == table) return;
    m_pending.push_back(TableUpdate{table, kind});
}

TableUpdates Connection::takeCommittedChanges() { return std::exchange(m_committed, {}); }

void Connection::beginLevel() { m_marks.push_back(m_pending.size()); }

void Connection::commitLevel() {
    m_marks.pop_back();
    if (m_marks.empty()) {
        m_committed.insert(m_pending.begin(), m_pending.end());
        m_pending.clear();
    }
}

void Connection::rollbackLevel() {
    m_pending.resize(m_marks.back());
    m_marks.pop_back();
}

} // namespace db
