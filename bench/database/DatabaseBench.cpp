// Our database layer against plain sqlite3 calls doing the same statements: 20,000 nodes
// inserted in one transaction, read back with their configurations parsed (through the table
// layer and through the repository's node list), and 10,000 of them deleted by id.

#include "AppDatabase.h"
#include "NodeFixtures.h"
#include "OutboundRepository.h"
#include "RatioReporter.h"
#include "TableOps.h"
#include "Transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <string>

using namespace db;

namespace {

// The order of the columns gives the parameter numbers 1 to 9 that rawInsert() binds, so a change
// here needs the same change there.
constexpr const char* kInsertSql =
    "INSERT INTO outbound_handlers (selected, country_code, sni, speed, ping, ok, server_ip, config, sub_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// rawRead() takes the columns by position, counted from 0: config is 10 and sub_id is 13. A column
// added in the middle shifts the numbers used there.
constexpr const char* kSelectSql =
    "SELECT id, selected, country_code, sni, speed, speed_test_time, ping, ping_test_time, ok, server_ip, config, "
    "support6, support6_test_time, sub_id FROM outbound_handlers";

void bindText(sqlite3_stmt* s, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The UTF-8 copy dies when this function returns, before the statement is stepped, so
    // SQLITE_TRANSIENT has sqlite3 take its own copy.
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Prepares the statement once and rebinds it for each node inside one transaction, so the time
// goes into binding, serializing and inserting rather than into parsing SQL or committing per row.
void rawInsert(sqlite3* connection, const std::vector<OutboundHandler>& nodes) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(connection, kInsertSql, -1, &s, nullptr);
    std::string config;
    bench::rawExec(connection, "BEGIN IMMEDIATE");
    for (const auto& node : nodes) {
        sqlite3_bind_int64(s, 1, node.selected ? 1 : 0);
        bindText(s, 2, node.countryCode);
        const std::string& sni = node.config.outbound().transport().tls().servername();
        // No copy is needed here: the string lives inside the node, which outlasts the step below.
        sqlite3_bind_text(s, 3, sni.data(), static_cast<int>(sni.size()), SQLITE_STATIC);
        sqlite3_bind_double(s, 4, node.speed);
        sqlite3_bind_int64(s, 5, node.ping);
        sqlite3_bind_int64(s, 6, node.ok);
        bindText(s, 7, node.serverIp);
        // One buffer serves all nodes. It is bound without a copy, which holds because the step
        // comes before the next round changes it, and the next round binds it again before
        // stepping.
        config.clear();
        node.config.SerializeToString(&config);
        sqlite3_bind_blob(s, 8, config.data(), static_cast<int>(config.size()), SQLITE_STATIC);
        // The null has to be bound explicitly: sqlite3_reset keeps the bindings, so a node without
        // a subscription would otherwise get the id of the node before it.
        if (node.subId) sqlite3_bind_int64(s, 9, *node.subId); else sqlite3_bind_null(s, 9);
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connection));
        sqlite3_reset(s);
    }
    bench::rawExec(connection, "COMMIT");
    sqlite3_finalize(s);
}

// Builds the same row type as the table layer, with the configuration parsed, so that both sides
// pay for filling a list of full rows.
QList<OutboundHandler> rawRead(sqlite3* connection) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(connection, kSelectSql, -1, &s, nullptr);
    QList<OutboundHandler> rows;
    auto text = [s](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        OutboundHandler row;
        row.id = sqlite3_column_int64(s, 0);
        row.selected = sqlite3_column_int64(s, 1) != 0;
        row.countryCode = text(2);
        row.speed = sqlite3_column_double(s, 4);
        row.ping = sqlite3_column_int64(s, 6);
        row.ok = sqlite3_column_int64(s, 8);
        row.serverIp = text(9);
        row.config.ParseFromArray(sqlite3_column_blob(s, 10), sqlite3_column_bytes(s, 10));
        // sqlite3_column_int64 turns NULL into 0, so the type is asked first and subId stays empty
        // for a node without a subscription.
        if (sqlite3_column_type(s, 13) != SQLITE_NULL) row.subId = sqlite3_column_int64(s, 13);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
}

void ourInsert(AppDatabase& database, const std::vector<OutboundHandler>& nodes) {
    // The list is captured by reference, which is sound because waitFor does not return before the
    // task has finished.
    QCoro::waitFor(database.run([&nodes](Connection& c) {
        // Immediate mode matches the BEGIN IMMEDIATE of rawInsert(), so both sides take the write
        // lock at the start.
        Transaction transaction(c, TransactionMode::Immediate);
        for (const auto& node : nodes) insertRow<OutboundHandlersTable>(c, node);
        transaction.commit();
    }));
}

void clearOurs(AppDatabase& database) {
    QCoro::waitFor(database.run([](Connection& c) { c.exec("DELETE FROM outbound_handlers"); }));
}

int ourCount(AppDatabase& database) {
    return QCoro::waitFor(database.run([](Connection& c) {
        auto s = c.prepare("SELECT count(*) FROM outbound_handlers");
        // count(*) gives exactly one row, even for an empty table, so a single step is enough.
        s.step();
        return static_cast<int>(s.columnInt(0));
    }));
}

int rawCount(sqlite3* connection) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(connection, "SELECT count(*) FROM outbound_handlers", -1, &s, nullptr);
    sqlite3_step(s);
    const int n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}

// Every node in the default group, as nodes added one by one are; their configs do not matter.
constexpr const char* kFillForDelete = R"(
    DELETE FROM outbound_handlers;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, config)
        SELECT i, 0, '', '', '', x'' FROM n;
    INSERT OR IGNORE INTO outbound_handler_groups VALUES ('default');
    INSERT INTO outbound_handler_group_relations SELECT 'default', id FROM outbound_handlers;
)";
// Has to stay a multiple of kChunk, because rawDeleteIds() sends full chunks: 10,000 ids make 20
// statements of 500.
constexpr int kDeleteCount = 10000;
constexpr int kChunk = 500;

void rawDeleteIds(sqlite3* connection, const std::vector<std::int64_t>& ids) {
    std::string sql = "DELETE FROM outbound_handlers WHERE id IN (?";
    // The first placeholder is already in the text, so the loop adds the other 499.
    for (int i = 1; i < kChunk; ++i) sql += ", ?";
    sql += ")";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(connection, sql.c_str(), -1, &s, nullptr);
    bench::rawExec(connection, "BEGIN IMMEDIATE");
    // Each round binds all 500 parameters and overwrites those of the round before. The inner loop
    // does not check the end of ids, so their number must be a multiple of kChunk.
    for (std::size_t first = 0; first < ids.size(); first += kChunk) {
        for (int i = 0; i < kChunk; ++i) sqlite3_bind_int64(s, i + 1, ids[first + static_cast<std::size_t>(i)]);
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connection));
        sqlite3_reset(s);
    }
    bench::rawExec(connection, "COMMIT");
    sqlite3_finalize(s);
}

} // namespace

// Rounds of each comparison; the verdict is read from their medians.
constexpr int kRounds = 7;

int main(int argc, char** argv) {
    // Each run frees some 160,000 blocks. Without this glibc hands the memory back to the system
    // and faults it in again at random points, which swamps the difference being measured.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // Each time the heap has to grow it asks for 64 MiB more than needed, so growth happens seldom
    // and rarely falls inside a timed loop.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Databases databases;
    // Made once and used by both sides, so they insert identical nodes and the cost of making them
    // is not timed.
    const auto nodes = bench::makeNodes(bench::kNodeCount);
    AppDatabase& ours = *databases.ours;
    sqlite3* raw = databases.raw;
    const bench::PairSides sides{"ours", "raw"};

    // Registering only stores the lambdas; they run later, inside RunSpecifiedBenchmarks. What
    // they capture by reference, such as the nodes, the databases and the repository, has to live
    // in main until then.
    bench::registerPair(
        sides, "InsertNodes", kRounds, 5,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                // The table is emptied with the clock stopped. Without that, each pass would add
                // 20,000 rows to a growing table, and later passes would do different work from
                // earlier ones.
                state.PauseTiming();
                clearOurs(ours);
                state.ResumeTiming();
                ourInsert(ours, nodes);
            }
        },
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                bench::rawExec(raw, "DELETE FROM outbound_handlers");
                state.ResumeTiming();
                rawInsert(raw, nodes);
            }
        });

    bench::registerPair(
        sides, "ReadNodes", kRounds, 10,
        [&](benchmark::State& state) {
            // The insert benchmark leaves its rows behind, so seeding is needed only when the
            // count is off, as when this benchmark is run alone. It happens before the timed loop.
            if (ourCount(ours) != bench::kNodeCount) {
                clearOurs(ours);
                ourInsert(ours, nodes);
            }
            // Called without a condition, selectWhere returns the whole table, the same rows that
            // rawRead() selects.
            auto read = [&] { return QCoro::waitFor(ours.run([](Connection& c) { return selectWhere<OutboundHandlersTable>(c); })); };
            read();  // warm: the first read pays for the cache and the heap growing
            for (auto _ : state) {
                auto rows = read();
                if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
                benchmark::DoNotOptimize(rows);
            }
        },
        [&](benchmark::State& state) {
            if (rawCount(raw) != bench::kNodeCount) {
                bench::rawExec(raw, "DELETE FROM outbound_handlers");
                rawInsert(raw, nodes);
            }
            // An untimed first read, as on the other side, so that neither side starts with a cold
            // cache.
            rawRead(raw);
            for (auto _ : state) {
                auto rows = rawRead(raw);
                if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
                benchmark::DoNotOptimize(rows);
            }
        });

    // Works on the same database object as the table layer benchmarks, so it sees the rows they
    // leave.
    OutboundRepository repository(ours);
    bench::registerPair(
        sides, "NodeList", kRounds, 10,
        [&](benchmark::State& state) {
            if (ourCount(ours) != bench::kNodeCount) {
                clearOurs(ours);
                ourInsert(ours, nodes);
            }
            // The result is dropped; this read only warms the cache before the timed loop.
            QCoro::waitFor(repository.getHandlers());
            for (auto _ : state) {
                auto rows = QCoro::waitFor(repository.getHandlers());
                if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
                benchmark::DoNotOptimize(rows);
            }
        },
        // Seeded and checked like ours, so run alone it reads the same rows, not an empty table.
        [&](benchmark::State& state) {
            if (rawCount(raw) != bench::kNodeCount) {
                bench::rawExec(raw, "DELETE FROM outbound_handlers");
                rawInsert(raw, nodes);
            }
            // The baseline is the same full read as for ReadNodes, so the two ratios can be
            // compared directly.
            rawRead(raw);
            for (auto _ : state) {
                auto rows = rawRead(raw);
                if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
                benchmark::DoNotOptimize(rows);
            }
        });

    std::vector<std::int64_t> ids(kDeleteCount);
    // Gives the odd ids 1, 3, 5 up to 19999. The fill numbers the rows 1 to 20000, so each id
    // exists, and the deletions are spread over the whole table instead of cutting off one end.
    for (int i = 0; i < kDeleteCount; ++i) ids[static_cast<std::size_t>(i)] = 2 * i + 1;
    bench::registerPair(
        sides, "DeleteIds", kRounds, 5,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                // A pass removes half of the rows, so the table is cleared and filled again before
                // each one, outside the timed part.
                QCoro::waitFor(ours.run([](Connection& c) { c.exec(kFillForDelete); }));
                state.ResumeTiming();
                QCoro::waitFor(repository.deleteHandlers(ids));
            }
        },
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                // The same script as on the other side, so both delete from identical tables.
                bench::rawExec(raw, kFillForDelete);
                state.ResumeTiming();
                rawDeleteIds(raw, ids);
            }
        });

    // The node list is read at every start and view change: held closer to the raw read.
    bench::RatioReporter reporter(sides, 1.2);
    // Has to come after all the pairs are registered, and while the objects their lambdas refer to
    // are still alive.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
