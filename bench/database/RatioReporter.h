#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// The console report, then for each pair "<name>/ours" and "<name>/raw" the ratio of their
// times against the goal.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(double goal) : m_goal(goal) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    double m_goal;
    std::map<std::string, double> m_seconds;
};

} // namespace bench
