// The whole configuration build beside the build's own row reads alone: the same queries with
// the same arguments, parsing the same columns, in the same read transactions. The ratio is
// what building the configuration adds to reading its rows.

#include "BuildFixture.h"
#include "BuildRowReads.h"
#include "RatioReporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr double kGoal = 1.5;
// Rounds of the comparison; the verdict is read from their medians.
constexpr int kRounds = 7;
constexpr int kIterations = 3;

void buildOnce(bench::BuildFixture& fixture, benchmark::State& state) {
    const x::YxConfig config = bench::await(fixture.builder().buildRunConfig());
    if (config.outbound().handlers_size() != bench::kNodeCount + 1 ||
        config.selectors().selectors_size() != bench::kSelectorCount + 1 ||
        config.geo().atomicdomainsets(0).domains_size() != bench::kDomainCount)
        state.SkipWithError("unexpected configuration");
    benchmark::DoNotOptimize(config);
}

void readOnce(bench::BuildFixture& fixture, benchmark::State& state) {
    const bench::BuildRowCounts counts = bench::readBuildRows(fixture.database());
    if (counts.nodes != bench::kNodeCount || counts.selectors != bench::kSelectorCount ||
        counts.domains != bench::kDomainCount)
        state.SkipWithError("unexpected row counts");
    benchmark::DoNotOptimize(counts);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BuildFixture fixture;
    const bench::PairSides sides{"build", "rows"};
    // Warm: the first pass pays for the page cache and the heap growing, whichever side it is.
    bench::await(fixture.builder().buildRunConfig());
    bench::readBuildRows(fixture.database());

    bench::registerPair(
        sides, "Config", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) buildOnce(fixture, state);
        },
        [&](benchmark::State& state) {
            for (auto _ : state) readOnce(fixture, state);
        });

    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
