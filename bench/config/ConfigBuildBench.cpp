// The whole configuration build beside reading the rows it uses: the nodes through the
// outbound repository, the selectors with their relation rows, the domain set and the route
// mode through the typed tables.

#include "BuildFixture.h"

#include "OutboundRepository.h"
#include "TableOps.h"
#include "Transaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr double kGoal = 1.5;

// The rows the build reads besides the nodes, parsed as the typed tables give them, in one read
// transaction as the build reads each section.
std::size_t readOtherRows(db::Connection& c) {
    db::Transaction transaction(c);
    std::size_t count = 0;
    for (const auto& selector : db::selectWhere<db::HandlerSelectorsTable>(c)) {
        ++count;
        count += static_cast<std::size_t>(
            db::selectWhere<db::SelectorHandlerRelationsTable>(
                c, db::Condition::equals(QStringLiteral("selector_name"), selector.name))
                .size());
    }
    count += static_cast<std::size_t>(
        db::selectWhere<db::GeoDomainsTable>(
            c, db::Condition::equals(QStringLiteral("domain_set_name"), QString::fromUtf8(bench::kDomainSetName)))
            .size());
    count += static_cast<std::size_t>(
        db::selectWhere<db::CustomRouteModesTable>(
            c, db::Condition::equals(QStringLiteral("name"), QString::fromUtf8(bench::kRouteModeName)))
            .size());
    transaction.commit();
    return count;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions: other work on the machine makes single runs noisy.
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto build = m_milliseconds.find("Config/build");
        const auto read = m_milliseconds.find("Config/readSameRows");
        if (build == m_milliseconds.end() || read == m_milliseconds.end() || read->second <= 0) return;
        const double ratio = build->second / read->second;
        std::printf("median build %.1f ms, read %.1f ms: build/read = %.2f (goal <= %.2f) %s\n", build->second,
                    read->second, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> m_milliseconds;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BuildFixture fixture;
    db::OutboundRepository repository(fixture.database());

    benchmark::RegisterBenchmark("Config/build", [&](benchmark::State& state) {
        for (auto _ : state) {
            const x::YxConfig config = bench::await(fixture.builder().buildRunConfig());
            if (config.outbound().handlers_size() != bench::kNodeCount + 1 ||
                config.selectors().selectors_size() != bench::kSelectorCount + 1 ||
                config.geo().atomicdomainsets(0).domains_size() != bench::kDomainCount)
                state.SkipWithError("unexpected configuration");
            benchmark::DoNotOptimize(config);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

    benchmark::RegisterBenchmark("Config/readSameRows", [&](benchmark::State& state) {
        for (auto _ : state) {
            const QList<db::OutboundHandler> nodes = bench::await(repository.getHandlers());
            const std::size_t rows =
                bench::await(fixture.database().run([](db::Connection& c) { return readOtherRows(c); }));
            if (nodes.size() != bench::kNodeCount) state.SkipWithError("unexpected node count");
            benchmark::DoNotOptimize(rows);
        }
    })->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
