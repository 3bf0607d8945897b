/*
 * Reads subscriptions from an SQLite file and replaces a subscription's nodes with a new list
 * while leaving equal rows alone. updateNodes takes the write lock, indexes the stored rows by
 * hash, and for each incoming node either marks an equal row as kept or inserts a new one; rows
 * left unmarked at the end are deleted. Everything shares one connection, and helpers turn
 * SQLite's result codes into exceptions. The transaction guard undoes the work unless commit() was
 * reached.
 */
#include "SubscriptionStore.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace devcore {
namespace {

// How long SQLite retries on a locked database, 10 seconds, before it reports it as busy.
constexpr int busyTimeoutMs = 10000;

struct Finalize { void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); } };
using StatementHandle = std::unique_ptr<sqlite3_stmt, Finalize>;

// The text and code are those of the connection's latest call, so this must run before anything
// else uses the connection.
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

// For statements that return no rows: a row counts as a failure here too.
void stepToEnd(sqlite3* db, sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) fail(db, "step");
}

// True for a row, false at the end.
bool step(sqlite3* db, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db, "step");
    return false;
}

// The view points into SQLite's memory and is good only until the statement is stepped, reset or
// finalised. A NULL or empty blob comes back as a null pointer and becomes an empty view.
std::string_view columnBytes(sqlite3_stmt* statement, int column) {
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return {blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) fail(db, "bind");
}

// Map entries in a fixed order, so that a node decoded twice from one link gives the same bytes.
std::string serialisedConfig(const x::HandlerConfig& config) {
    std::string bytes;
    {
        // The inner scope matters: the coded stream hands back its unused buffer space when
        // destroyed, and only then does bytes have its true length.
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        if (!config.SerializeToCodedStream(&coded)) throw std::runtime_error("serialise node");
    }
    return bytes;
}

// A subscription's stored rows by a hash of their configuration, a few bytes each however many
// there are; a hash that matches is confirmed against the stored bytes.
class StoredNodes {
public:
    StoredNodes(sqlite3* db, std::int64_t subscriptionId)
        : m_db(db), m_config(prepare(db, "SELECT config FROM outbound_handlers WHERE id = ?")) {
        auto select = prepare(db, "SELECT id, config FROM outbound_handlers WHERE sub_id = ?");
        check(db, sqlite3_bind_int64(select.get(), 1, subscriptionId));
        while (step(db, select.get()))
            m_rows.push_back({hashOf(columnBytes(select.get(), 1)), sqlite3_column_int64(select.get(), 0)});
        // Sorted by hash, then id, so that keep() can find a hash by binary search and takes equal
        // rows in id order.
        std::sort(m_rows.begin(), m_rows.end());
    }

    // The first row not kept yet whose configuration is these bytes is kept: true then.
    bool keep(std::string_view bytes) {
        const std::size_t hash = hashOf(bytes);
        // The smallest possible id puts the probe ahead of every row with this hash, so the walk
        // starts at the first of them. If rows 4 and 9 hold the same bytes, the first call keeps
        // 4, the second keeps 9, and a third returns false, so that node is inserted.
        for (auto at = std::lower_bound(m_rows.begin(), m_rows.end(), Row{hash, INT64_MIN});
             at != m_rows.end() && at->hash == hash; ++at) {
            if (at->kept) continue;
            sqlite3_stmt* s = m_config.get();
            check(m_db, sqlite3_bind_int64(s, 1, at->id));
            // The comparison must come before the reset, which ends the life of the column's
            // bytes. The reset in turn is needed before the next id can be bound.
            const bool same = step(m_db, s) && columnBytes(s, 0) == bytes;
            sqlite3_reset(s);
            if (same) return at->kept = true;
        }
        return false;
    }

    std::vector<std::int64_t> notKept() const {
        std::vector<std::int64_t> ids;
        for (const Row& row : m_rows)
            if (!row.kept) ids.push_back(row.id);
        return ids;
    }

private:
    struct Row {
        std::size_t hash;
        std::int64_t id;
        bool kept = false;
        // kept is not part of the order, so marking a row leaves the vector sorted.
        bool operator<(const Row& other) const { return hash != other.hash ? hash < other.hash : id < other.id; }
    };
    static std::size_t hashOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

    sqlite3* m_db;
    StatementHandle m_config;
    std::vector<Row> m_rows;
};

// Rolls back unless committed, so a failure leaves the old rows.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : m_db(db) {
        // IMMEDIATE: the write lock is taken (or waited for) before anything is read.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "begin");
    }
    // In updateNodes the statements are declared after the transaction, so they are finalised
    // before this rollback runs. Its result is ignored, as a destructor must not throw during
    // another exception.
    ~WriteTransaction() {
        if (!m_done) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(m_db, "commit");
        // Set only after COMMIT succeeded; when it fails, the destructor still rolls back.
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
    // Without the CREATE flag a missing file is an error, not a new empty database. NOMUTEX leaves
    // out the connection's lock, so two threads must not use one store at the same time.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // SQLite usually returns a handle even when opening fails. It has to be closed and also holds
    // the error text, so it is owned before rc is looked at; a null handle means there was no
    // memory for it.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        if (!m_db) throw std::runtime_error("open " + path + ": out of memory");
        fail(m_db.get(), "open " + path);
    }
    sqlite3_busy_timeout(m_db.get(), busyTimeoutMs);
    // This setting belongs to the connection, not the file, and has no effect inside a
    // transaction, so it is made here.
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
        // The text lasts only until the next step, so it is copied into the result; a NULL link
        // becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        result.push_back({sqlite3_column_int64(statement.get(), 0), text ? text : ""});
    }
    return result;
}

std::size_t SubscriptionStore::updateNodes(std::int64_t id, const NodeSource& source, std::int64_t now) {
    sqlite3* db = m_db.get();
    WriteTransaction transaction(db);
    StoredNodes stored(db, id);
    auto insert = prepare(db,
                          "INSERT INTO outbound_handlers (selected, country_code, sni, ok, server_ip, "
                          "config, sub_id) VALUES (0, '', '', 0, '', ?, ?)");
    x::HandlerConfig config;
    std::string bytes;
    std::size_t count = 0;
    source([&](const x::OutboundHandlerConfig& node) {
        // Counts kept nodes as well as inserted ones. With A and B stored and B and C handed in, B
        // is kept, C inserted, A deleted, and the count is 2.
        ++count;
        *config.mutable_outbound() = node;
        bytes = serialisedConfig(config);
        if (stored.keep(bytes)) return;
        sqlite3_stmt* s = insert.get();
        // SQLITE_STATIC makes no copy, so bytes must stay unchanged until the step is done. The
        // next node overwrites it, but is bound anew before the statement runs again.
        check(db, sqlite3_bind_blob64(s, 1, bytes.data(), bytes.size(), SQLITE_STATIC));
        check(db, sqlite3_bind_int64(s, 2, id));
        stepToEnd(db, s);
        sqlite3_reset(s);
    });
    // Returns without a commit, so the transaction is rolled back: an empty list does not wipe the
    // stored nodes or touch the update times.
    if (count == 0) return 0;
    auto remove = prepare(db, "DELETE FROM outbound_handlers WHERE id = ?");
    // Only after source has finished is it known which rows no new node matched. Rows inserted in
    // this run are not in the index, so they cannot be deleted here.
    for (const std::int64_t gone : stored.notKept()) {
        check(db, sqlite3_bind_int64(remove.get(), 1, gone));
        stepToEnd(db, remove.get());
        sqlite3_reset(remove.get());
    }
    auto times = prepare(db, "UPDATE subscriptions SET last_update = ?, last_success_update = ? "
                             "WHERE id = ?");
    check(db, sqlite3_bind_int64(times.get(), 1, now));
    check(db, sqlite3_bind_int64(times.get(), 2, now));
    check(db, sqlite3_bind_int64(times.get(), 3, id));
    stepToEnd(db, times.get());
    transaction.commit();
    return count;
}

// A single statement outside any explicit transaction, which SQLite commits by itself. An id with
// no row changes nothing and is not an error.
void SubscriptionStore::markAttempt(std::int64_t id, std::int64_t now) {
    sqlite3* db = m_db.get();
    auto times = prepare(db, "UPDATE subscriptions SET last_update = ? WHERE id = ?");
    check(db, sqlite3_bind_int64(times.get(), 1, now));
    check(db, sqlite3_bind_int64(times.get(), 2, id));
    stepToEnd(db, times.get());
}

} // namespace devcore
