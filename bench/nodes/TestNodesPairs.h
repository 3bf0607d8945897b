#pragma once

#include "RatioReporter.h"

#include "x/api/api.pb.h"

#include <QList>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace bench {

class NodeListRig;
class ProbeListeners;

// TestNodes of the nodes of one group through a node list whose pool is as wide as the
// concurrency, beside a bare loop of the same HandlerUsable calls at that concurrency; each run
// is checked for the usable count, the core's high-water mark of calls in flight and the event
// loop's lateness. Levels run in the order given, lowest first, so the core's record of calls in
// flight, which only grows, bounds every run.
class TestNodesPairs {
public:
    struct Level {
        std::size_t concurrency;
        int rounds;
        int iterations;
    };

    // Stores `count` nodes in a group of their own, spread over the listeners in turn.
    TestNodesPairs(NodeListRig& rig, const ProbeListeners& listeners, int count, int expectedUsable);
    ~TestNodesPairs();
    TestNodesPairs(const TestNodesPairs&) = delete;
    TestNodesPairs& operator=(const TestNodesPairs&) = delete;

    void registerLevels(const std::vector<Level>& levels, const PairSides& sides);
    // A line per level and side with what its runs showed; false when a check failed. The node
    // list's event loop is held to the goal at that concurrency.
    bool printChecks(double loopP99GoalMs, std::size_t goalConcurrency) const;

private:
    // What the runs of one side at one level showed.
    struct Checks {
        int runs = 0;
        int fewestUsable = 0;
        int mostUsable = 0;
        int failedCalls = 0;   // over every run
        // The most calls in flight the core saw among each run's last calls: the journal keeps
        // only the latest few hundred, so a run's own mark may read one short.
        int lowestHighWater = 0;
        int highestHighWater = 0;
        int highestRecord = 0;  // the core's record over every call, read after each run
        double worstLoopP99Ms = 0;

        void addRun(int usable, int failed, int highWater, int record);
    };
    struct Sides {
        Checks list;
        Checks bare;
    };

    void measureList(benchmark::State& state, std::size_t concurrency);
    void measureBare(benchmark::State& state, std::size_t concurrency);
    // The most calls in flight the core saw among the calls it journalled since then, and its
    // record over the process.
    std::pair<int, int> highWaterSince(qint64 startedMs) const;
    // False when a check failed; the loop's lateness is held to the goal when one is given.
    bool printSide(const char* side, std::size_t concurrency, const Checks& checks,
                   std::optional<double> loopP99GoalMs) const;

    NodeListRig& m_rig;
    int m_count;
    int m_expectedUsable;
    std::vector<x::api::HandlerUsableRequest> m_requests;
    std::map<std::size_t, Sides> m_checks;
};

} // namespace bench
