/*
 * Registers paired benchmarks under names that carry pair, side and round, and later takes those
 * names apart to compare the sides. ReportRuns collects times into m_seconds as results arrive,
 * and Finalize turns them into one line per pair after the last run. The name format is the only
 * link between the two halves, so registration and parsing must change together.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Sorts its own copy and needs at least one value. An even count averages the middle two: 1, 3, 4,
// 10 gives 3.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

void registerPair(const PairSides& sides, const std::string& name, int rounds, int iterations, BenchBody measured,
                  BenchBody baseline) {
    for (int round = 0; round < rounds; ++round) {
        const std::string suffix = "/" + std::to_string(round);
        auto add = [&](const std::string& side, const BenchBody& body) {
            benchmark::RegisterBenchmark((name + "/" + side + suffix).c_str(), body)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        };
        // With 7 rounds the measured side goes first in rounds 0, 2, 4 and 6, the baseline in 1, 3
        // and 5.
        if (round % 2 == 0) {
            add(sides.measured, measured);
            add(sides.baseline, baseline);
        } else {
            add(sides.baseline, baseline);
            add(sides.measured, measured);
        }
    }
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        // Leaves out aggregates such as means, failed runs, and runs without iterations, which
        // would divide by zero below.
        if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
        const std::string full = run.run_name.function_name;  // without "/iterations:N"
        const auto roundAt = full.rfind('/');
        // A slash at position 0 must stop here, because roundAt - 1 would wrap around and search
        // the whole name again.
        if (roundAt == std::string::npos || roundAt == 0) continue;
        const auto sideAt = full.rfind('/', roundAt - 1);
        if (sideAt == std::string::npos) continue;
        // Read from the right, "OpenDomainSet/large/3" has slashes at 13 and 19, giving the pair
        // "OpenDomainSet", side "large" and round 3. Names with fewer than two slashes were
        // skipped above; with two or more, the last part must be a number or stoi throws.
        m_seconds[full.substr(0, sideAt)][full.substr(sideAt + 1, roundAt - sideAt - 1)]
                 [std::stoi(full.substr(roundAt + 1))]
                     .push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    const std::string label = m_sides.measured + "/" + m_sides.baseline;
    for (const auto& [name, sides] : m_seconds) {
        const auto measured = sides.find(m_sides.measured);
        const auto baseline = sides.find(m_sides.baseline);
        if (measured == sides.end() || baseline == sides.end()) continue;
        std::vector<double> measuredTimes, baselineTimes, ratios;
        for (const auto& [round, seconds] : measured->second) {
            const auto other = baseline->second.find(round);
            if (other == baseline->second.end()) continue;
            // Repetitions pair up by position, and extra ones on the longer side are dropped, so
            // both medians rest on equally many times.
            for (std::size_t i = 0; i < std::min(seconds.size(), other->second.size()); ++i) {
                if (other->second[i] <= 0) continue;
                measuredTimes.push_back(seconds[i]);
                baselineTimes.push_back(other->second[i]);
                ratios.push_back(seconds[i] / other->second[i]);
            }
        }
        // Past this point all three lists hold a value, which median and the dereferenced minimum
        // and maximum rely on.
        if (ratios.empty()) continue;
        // Divides the medians rather than taking the median of the ratios. Times 3, 4, 5 against
        // 1, 2, 5 give 4 / 2 = 2.00, with a spread of 1.00 to 3.00.
        const double ratio = median(measuredTimes) / median(baselineTimes);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        const auto own = m_goals.find(name);
        // A pair missing from m_goals gets the common goal, while one listed with an empty value
        // keeps it empty and gets no verdict.
        const std::optional<double> goal = own == m_goals.end() ? std::optional<double>(m_goal) : own->second;
        if (!goal) {
            std::printf("%-28s %s = %.2f over %zu runs (runs %.2f to %.2f; the floor, no goal)\n", name.c_str(),
                        label.c_str(), ratio, ratios.size(), *low, *high);
            continue;
        }
        std::printf("%-28s %s = %.2f over %zu runs (runs %.2f to %.2f; goal <= %.2f) %s\n", name.c_str(),
                    label.c_str(), ratio, ratios.size(), *low, *high, *goal, ratio <= *goal ? "met" : "MISSED");
    }
}

} // namespace bench
