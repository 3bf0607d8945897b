#include "SubscriptionStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace devcore {
namespace {

constexpr int busyTimeoutMs = 10000;

struct Finalize { void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); } };
using StatementHandle = std::unique_ptr<sqlite3_stmt, Finalize>;

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db) + " (" +
                             std::to_string(sqlite3_extended_errcode(db)) + ")");
}

StatementHandle prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (rc != SQLITE_OK) fail(db, "prepare");
    return statement;
}

void stepToEnd(sqlite3* db, sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) fail(db, "step");
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) fail(db, "bind");
}

// Rolls back unless committed, so a failure leaves the old rows.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : m_db(db) {
        // IMMEDIATE: the write lock is taken (or waited for) before anything is read.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "begin");
    }
    ~WriteTransaction() {
        if (!m_done) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(m_db, "commit");
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

} // namespace

void SubscriptionStore::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SubscriptionStore::SubscriptionStore(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        if (!m_db) throw std::runtime_error("open " + path + ": out of memory");
        fail(m_db.get(), "open " + path);
    }
    sqlite3_busy_timeout(m_db.get(), busyTimeoutMs);
    exec("PRAGMA foreign_keys = ON");
}

SubscriptionStore::~SubscriptionStore() = default;

void SubscriptionStore::exec(const char* sql) {
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(m_db.get(), sql);
}

std::vector<SubscriptionStore::Link> SubscriptionStore::links(std::optional<std::int64_t> id) {
    sqlite3* db = m_db.get();
    auto statement = prepare(db, id ? "SELECT id, link FROM subscriptions WHERE id = ?"
                                    : "SELECT id, link FROM subscriptions ORDER BY id");
    if (id) check(db, sqlite3_bind_int64(statement.get(), 1, *id));
    std::vector<Link> result;
    for (;;) {
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db, "select subscriptions");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        result.push_back({sqlite3_column_int64(statement.get(), 0), text ? text : ""});
    }
    return result;
}

void SubscriptionStore::replaceNodes(std::int64_t id,
                                     const std::vector<x::OutboundHandlerConfig>& nodes,
                                     std::int64_t now) {
    sqlite3* db = m_db.get();
    WriteTransaction transaction(db);
    auto remove = prepare(db, "DELETE FROM outbound_handlers WHERE sub_id = ?");
    check(db, sqlite3_bind_int64(remove.get(), 1, id));
    stepToEnd(db, remove.get());
    auto insert = prepare(db,
                          "INSERT INTO outbound_handlers (selected, country_code, sni, ok, server_ip, "
                          "config, sub_id) VALUES (0, '', ?, 0, '', ?, ?)");
    x::HandlerConfig config;
    std::string bytes;
    for (const auto& node : nodes) {
        *config.mutable_outbound() = node;
        bytes = config.SerializeAsString();
        sqlite3_stmt* s = insert.get();
        check(db, sqlite3_bind_text(s, 1, "", 0, SQLITE_STATIC));
        check(db, sqlite3_bind_blob64(s, 2, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        check(db, sqlite3_bind_int64(s, 3, id));
        stepToEnd(db, s);
        sqlite3_reset(s);
    }
    auto times = prepare(db, "UPDATE subscriptions SET last_update = ?, last_success_update = ? "
                             "WHERE id = ?");
    check(db, sqlite3_bind_int64(times.get(), 1, now));
    check(db, sqlite3_bind_int64(times.get(), 2, now));
    check(db, sqlite3_bind_int64(times.get(), 3, id));
    stepToEnd(db, times.get());
    transaction.commit();
}

void SubscriptionStore::markAttempt(std::int64_t id, std::int64_t now) {
    sqlite3* db = m_db.get();
    auto times = prepare(db, "UPDATE subscriptions SET last_update = ? WHERE id = ?");
    check(db, sqlite3_bind_int64(times.get(), 1, now));
    check(db, sqlite3_bind_int64(times.get(), 2, id));
    stepToEnd(db, times.get());
}

} // namespace devcore
