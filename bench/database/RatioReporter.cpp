#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

void registerPair(const std::string& name, int repeats, int iterations, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> raw) {
    for (int round = 0; round < repeats; ++round) {
        const std::string suffix = "/" + std::to_string(round);
        auto add = [&](const char* side, const std::function<void(benchmark::State&)>& body) {
            benchmark::RegisterBenchmark((name + "/" + side + suffix).c_str(), body)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        };
        if (round % 2 == 0) {
            add("ours", ours);
            add("raw", raw);
        } else {
            add("raw", raw);
            add("ours", ours);
        }
    }
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
        const std::string full = run.run_name.function_name;  // without "/iterations:N"
        const auto roundAt = full.rfind('/');
        const auto sideAt = full.rfind('/', roundAt - 1);
        if (roundAt == std::string::npos || sideAt == std::string::npos) continue;
        m_seconds[full.substr(0, sideAt)][full.substr(sideAt + 1, roundAt - sideAt - 1)]
                 [std::stoi(full.substr(roundAt + 1))] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const auto& [name, sides] : m_seconds) {
        const auto ours = sides.find("ours");
        const auto raw = sides.find("raw");
        if (ours == sides.end() || raw == sides.end()) continue;
        std::vector<double> oursTimes, rawTimes, ratios;
        for (const auto& [round, seconds] : ours->second) {
            const auto other = raw->second.find(round);
            if (other == raw->second.end() || other->second <= 0) continue;
            oursTimes.push_back(seconds);
            rawTimes.push_back(other->second);
            ratios.push_back(seconds / other->second);
        }
        if (ratios.empty()) continue;
        const double ratio = median(oursTimes) / median(rawTimes);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%-28s ours/raw = %.2f over %zu rounds (rounds %.2f to %.2f; goal <= %.2f) %s\n", name.c_str(),
                    ratio, ratios.size(), *low, *high, m_goal, ratio <= m_goal ? "met" : "MISSED");
    }
}

} // namespace bench
