// The decoder on each hostile text of HostileLines.h, with the line and the text doubled at each
// step (8 KiB lines in 1 MiB up to 64 KiB lines in 8 MiB). Linear work doubles its time per step
// and Google Benchmark fits "N"; work quadratic in the line's length or in the number of lines
// quadruples it and fits "N^2".

#include "HostileLines.h"
#include "ShareLinkDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSteps = 4;

std::size_t lineBytesAt(std::size_t step) { return std::size_t{8000} << step; }
std::size_t textBytesAt(std::size_t step) { return std::size_t{1} << (20 + step); }

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::vector<devcore::tests::HostileText>> texts;
    for (std::size_t step = 0; step < kSteps; ++step)
        texts.push_back(devcore::tests::hostileTexts(lineBytesAt(step), textBytesAt(step)));

    for (std::size_t kind = 0; kind < texts.front().size(); ++kind) {
        auto* family = benchmark::RegisterBenchmark(
            (std::string("Decode/") + texts.front()[kind].name).c_str(), [&texts, kind](benchmark::State& state) {
                const std::string& text = texts[static_cast<std::size_t>(state.range(0))][kind].text;
                const auto lines = std::count(text.begin(), text.end(), '\n');
                for (auto _ : state) {
                    const auto reply = devcore::sharelinks::ShareLinkDecoder::decode(text);
                    if (reply.handlers_size() + reply.failednodes_size() != lines) {
                        state.SkipWithError("a line went unanswered");
                        break;
                    }
                    benchmark::DoNotOptimize(reply);
                }
                state.SetComplexityN(static_cast<std::int64_t>(text.size()));
                state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
            });
        family->DenseRange(0, kSteps - 1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
