#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The labels of the two sides of every comparison in a program: the measured side and the
// baseline its time is divided by.
struct PairSides {
    std::string measured;
    std::string baseline;
};

using BenchBody = std::function<void(benchmark::State&)>;

// Registers the comparison as `rounds` rounds of "<name>/<measured>/<round>" and
// "<name>/<baseline>/<round>", taking turns at going first, so neither side always runs on a
// warmer cache or a quieter machine.
void registerPair(const PairSides& sides, const std::string& name, int rounds, int iterations, BenchBody measured,
                  BenchBody baseline);

// The console report, then for each pair the ratio of the median times over the rounds and their
// repetitions against the goal, with the spread of the ratios of each round's repetitions, the
// n-th of one side beside the n-th of the other. A pair named in goals has its own goal
// there; none marks a floor, reported without a verdict.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using PairGoals = std::map<std::string, std::optional<double>>;
    RatioReporter(PairSides sides, double goal, PairGoals goals = {})
        : m_sides(std::move(sides)), m_goal(goal), m_goals(std::move(goals)) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    PairSides m_sides;
    double m_goal;
    PairGoals m_goals;
    // name -> side label -> round -> seconds per iteration, one for each repetition in its order
    std::map<std::string, std::map<std::string, std::map<int, std::vector<double>>>> m_seconds;
};

} // namespace bench
