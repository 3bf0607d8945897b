// The whole configuration build beside a plain sqlite3 and protobuf read of the rows it needs:
// the ratio is what the builder, its row reader and its database thread add to reading them.

#include "BuildFixture.h"
#include "PlainRowReads.h"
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

void readOnce(bench::PlainRowReader& reader, benchmark::State& state) {
    const bench::BuildRowCounts counts = reader.read();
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
    bench::PlainRowReader reader(fixture.database().filePath());
    const bench::PairSides sides{"build", "plain"};
    // Warm: the first pass pays for the page cache and the heap growing, whichever side it is.
    bench::await(fixture.builder().buildRunConfig());
    reader.read();

    bench::registerPair(
        sides, "Config", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) buildOnce(fixture, state);
        },
        [&](benchmark::State& state) {
            for (auto _ : state) readOnce(reader, state);
        });

    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
