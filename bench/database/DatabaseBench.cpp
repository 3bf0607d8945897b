// Our database layer against plain sqlite3 calls doing the same statements: 20,000 nodes
// inserted in one transaction, then read back with their configurations parsed.

#include "AppDatabase.h"
#include "NodeFixtures.h"
#include "RatioReporter.h"
#include "TableOps.h"
#include "Transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

using namespace db;

namespace {

constexpr const char* kInsertSql =
    "INSERT INTO outbound_handlers (selected, country_code, sni, speed, ping, ok, server_ip, config, sub_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelectSql =
    "SELECT id, selected, country_code, sni, speed, speed_test_time, ping, ping_test_time, ok, server_ip, config, "
    "support6, support6_test_time, sub_id FROM outbound_handlers";

void bindText(sqlite3_stmt* s, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void rawInsert(sqlite3* connection, const std::vector<OutboundHandler>& nodes) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(connection, kInsertSql, -1, &s, nullptr);
    std::string config;
    bench::rawExec(connection, "BEGIN IMMEDIATE");
    for (const auto& node : nodes) {
        sqlite3_bind_int64(s, 1, node.selected ? 1 : 0);
        bindText(s, 2, node.countryCode);
        const std::string& sni = node.config.outbound().transport().tls().servername();
        sqlite3_bind_text(s, 3, sni.data(), static_cast<int>(sni.size()), SQLITE_STATIC);
        sqlite3_bind_double(s, 4, node.speed);
        sqlite3_bind_int64(s, 5, node.ping);
        sqlite3_bind_int64(s, 6, node.ok);
        bindText(s, 7, node.serverIp);
        config.clear();
        node.config.SerializeToString(&config);
        sqlite3_bind_blob(s, 8, config.data(), static_cast<int>(config.size()), SQLITE_STATIC);
        if (node.subId) sqlite3_bind_int64(s, 9, *node.subId); else sqlite3_bind_null(s, 9);
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connection));
        sqlite3_reset(s);
    }
    bench::rawExec(connection, "COMMIT");
    sqlite3_finalize(s);
}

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
        if (sqlite3_column_type(s, 13) != SQLITE_NULL) row.subId = sqlite3_column_int64(s, 13);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
}

// The rows are handed over, as a caller that built them for the insert would.
void ourInsert(AppDatabase& database, std::vector<OutboundHandler> nodes) {
    QCoro::waitFor(database.run([&nodes](Connection& c) {
        Transaction transaction(c, TransactionMode::Immediate);
        for (auto& node : nodes) insertInto<OutboundHandlersTable>(c, outboundHandlerToCompanion(std::move(node)));
        transaction.commit();
    }));
}

void clearOurs(AppDatabase& database) {
    QCoro::waitFor(database.run([](Connection& c) { c.exec("DELETE FROM outbound_handlers"); }));
}

int ourCount(AppDatabase& database) {
    return QCoro::waitFor(database.run([](Connection& c) {
        auto s = c.prepare("SELECT count(*) FROM outbound_handlers");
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Databases databases;
    const auto nodes = bench::makeNodes(bench::kNodeCount);
    AppDatabase& ours = *databases.ours;
    sqlite3* raw = databases.raw;

    benchmark::RegisterBenchmark("InsertNodes/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            clearOurs(ours);
            auto copy = nodes;
            state.ResumeTiming();
            ourInsert(ours, std::move(copy));
        }
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("InsertNodes/raw", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            bench::rawExec(raw, "DELETE FROM outbound_handlers");
            state.ResumeTiming();
            rawInsert(raw, nodes);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(5);

    benchmark::RegisterBenchmark("ReadNodes/ours", [&](benchmark::State& state) {
        if (ourCount(ours) != bench::kNodeCount) {
            clearOurs(ours);
            ourInsert(ours, nodes);
        }
        for (auto _ : state) {
            auto rows = QCoro::waitFor(ours.run([](Connection& c) { return selectWhere<OutboundHandlersTable>(c); }));
            if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(rows);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("ReadNodes/raw", [&](benchmark::State& state) {
        if (rawCount(raw) != bench::kNodeCount) {
            bench::rawExec(raw, "DELETE FROM outbound_handlers");
            rawInsert(raw, nodes);
        }
        for (auto _ : state) {
            auto rows = rawRead(raw);
            if (rows.size() != bench::kNodeCount) state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(rows);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(10);

    bench::RatioReporter reporter(1.5);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
