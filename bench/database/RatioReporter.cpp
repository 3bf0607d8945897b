#include "RatioReporter.h"

#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
        m_seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const auto& [name, seconds] : m_seconds) {
        const auto slash = name.find("/ours");
        if (slash == std::string::npos) continue;
        const std::string base = name.substr(0, slash);
        const auto raw = m_seconds.find(base + "/raw" + name.substr(slash + 5));
        if (raw == m_seconds.end() || raw->second <= 0) continue;
        const double ratio = seconds / raw->second;
        std::printf("%-40s ours/raw = %.2f (goal <= %.2f) %s\n", base.c_str(), ratio, m_goal,
                    ratio <= m_goal ? "met" : "MISSED");
    }
}

} // namespace bench
