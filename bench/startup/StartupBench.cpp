// The program's start with 20,000 and with 50,000 stored nodes beside the same start with an
// empty database: exec to the first painted nodes page, offscreen, each start in a private home,
// the three sides taking turns at going first. Every side has the geo files, so none fetches them
// (and runs the fallback through its nodes): the nodes are the only difference. Prints the medians, the
// spread and the goals; never fails on them.

#include "NodeFixtures.h"
#include "SeededHome.h"
#include "StartRun.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kRounds = 10;
constexpr int kLargeCount = 50000;
constexpr double kRatioGoal = 1.2;
constexpr double kSecondsGoal = 0.5;

struct Side {
    const char* name;
    int nodes;
    bench::PrivateHome seeded;
    std::vector<bench::StartTime> starts;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> seconds(const Side& side) {
    std::vector<double> values;
    for (const auto& start : side.starts) values.push_back(start.seconds);
    return values;
}

void runOnce(Side& side) {
    bench::PrivateHome home;
    bench::copySupportFolder(side.seeded, home);
    if (auto start = bench::startOnce(QStringLiteral(OMBRIX_PROGRAM_PATH), home, side.nodes)) {
        std::printf("%-7s %6.3f s (program's mark %lld ms, %d rows)\n", side.name, start->seconds,
                    static_cast<long long>(start->programMilliseconds), start->rows);
        side.starts.push_back(*start);
    } else {
        std::printf("%-7s no mark\n", side.name);
    }
    std::fflush(stdout);
}

void report(const Side& side) {
    const std::vector<double> values = seconds(side);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-7s median %.3f s over %zu starts, spread %.3f .. %.3f s\n", side.name, median(values),
                values.size(), *low, *high);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        // --seed DIR [COUNT]: only make a home in DIR with COUNT (20,000 unless given) stored
        // nodes and the geo files, for profiling a start by hand.
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.size() >= 3 && arguments[1] == QLatin1String("--seed")) {
            const int count = arguments.size() > 3 ? arguments[3].toInt() : bench::kNodeCount;
            const bench::PrivateHome home(arguments[2]);
            bench::seedNodes(home, count);
            bench::placeGeoFiles(home);
            return 0;
        }
        Side empty{"empty", 0, {}, {}};
        Side full{"20000", bench::kNodeCount, {}, {}};
        Side large{"50000", kLargeCount, {}, {}};
        const std::vector<Side*> sides{&empty, &full, &large};
        for (Side* side : sides) {
            bench::seedNodes(side->seeded, side->nodes);
            bench::placeGeoFiles(side->seeded);
        }
        // Each round starts the sides in a turned order, so none always follows the same one.
        for (int round = 0; round < kRounds; ++round)
            for (std::size_t i = 0; i < sides.size(); ++i) runOnce(*sides[(i + static_cast<std::size_t>(round)) % sides.size()]);
        for (const Side* side : sides)
            if (side->starts.empty()) {
                std::puts("too few starts were marked to compare");
                return 1;
            }
        for (const Side* side : sides) report(*side);
        for (const Side* side : {&full, &large}) {
            const double sideMedian = median(seconds(*side));
            const double ratio = sideMedian / median(seconds(empty));
            std::vector<double> roundRatios;
            for (std::size_t i = 0; i < std::min(side->starts.size(), empty.starts.size()); ++i)
                roundRatios.push_back(side->starts[i].seconds / empty.starts[i].seconds);
            const auto [low, high] = std::minmax_element(roundRatios.begin(), roundRatios.end());
            std::printf("ratio %s/empty %.2f (rounds %.2f .. %.2f), goal within %.1fx: %s\n", side->name, ratio, *low,
                        *high, kRatioGoal, ratio <= kRatioGoal ? "met" : "not met");
            std::printf("%s-node start %.3f s, goal under %.1f s: %s\n", side->name, sideMedian, kSecondsGoal,
                        sideMedian < kSecondsGoal ? "met" : "not met");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
