#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Registers each comparison as `repeats` rounds of "<name>/ours/<round>" and
// "<name>/raw/<round>", taking turns at going first, so neither side always runs on a warmer
// cache or a quieter machine.
void registerPair(const std::string& name, int repeats, int iterations, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> raw);

// The console report, then for each pair the ratio of the median times over the rounds against
// the goal, with the spread of the rounds' own ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(double goal) : m_goal(goal) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    double m_goal;
    // name -> side ("ours", "raw") -> round -> seconds per iteration
    std::map<std::string, std::map<std::string, std::map<int, double>>> m_seconds;
};

} // namespace bench
