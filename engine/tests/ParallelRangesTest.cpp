/*
 * Runs parallelRanges over a table of item counts and minimum range sizes and checks, through
 * counters that the worker calls share, that each index is worked once and that the minimum limits
 * the number of ranges. A separate test makes one range throw and compares started with ended
 * calls once the exception has come out. The counters are locals captured by reference, so the
 * checks need parallelRanges to return only when no call is still running.
 */
#include "ParallelRanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using engine::parallelRanges;

namespace {

struct Split {
    std::size_t count;
    std::size_t minPerRange;
};

void PrintTo(const Split& split, std::ostream* out) { *out << split.count << " items, " << split.minPerRange << " a range"; }

class ParallelRanges : public ::testing::TestWithParam<Split> {};

} // namespace

TEST_P(ParallelRanges, EveryItemIsWorkedOnceInContiguousRanges) {
    const auto [count, minPerRange] = GetParam();
    std::vector<std::atomic<int>> visits(count);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::size_t ranges = 0;
    parallelRanges(count, minPerRange, [&](std::size_t begin, std::size_t end) {
        // A failed ASSERT leaves only this lambda, so the range's items stay unvisited and the
        // check after the call fails too.
        ASSERT_LT(begin, end);
        ASSERT_LE(end, count);
        for (std::size_t i = begin; i < end; ++i) ++visits[i];
        const std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
        ++ranges;
    });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(visits[i], 1) << "item " << i;
    // The division rounds down: 19 items at 10 allow one range, 20000 at 1000 allow 20. The inner
    // max keeps Split{7, 0} from dividing by zero.
    EXPECT_LE(ranges, std::max<std::size_t>(1, count / std::max<std::size_t>(1, minPerRange)));
    EXPECT_LE(threads.size(), ranges) << "no more threads than ranges";
    if (count > 0 && count <= minPerRange) {
        EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, ParallelRanges,
                         ::testing::Values(Split{0, 10}, Split{1, 10}, Split{10, 10}, Split{19, 10}, Split{1000, 1},
                                           Split{20000, 1000}, Split{7, 0}));

TEST(ParallelRangesFailure, TheFirstFailureIsRethrownOnlyAfterEveryRangeEnded) {
    // A lone throwing range would give 0 + 1 == 1 below and prove nothing about the others.
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: a single range";
    std::atomic<int> ended{0};
    std::atomic<int> started{0};
    EXPECT_THROW(parallelRanges(8000, 1000,
                                [&](std::size_t begin, std::size_t) {
                                    ++started;
                                    // Thrown before ended is raised, so this range alone is
                                    // missing from it: of eight started, seven end.
                                    if (begin == 0) throw std::runtime_error("first range");
                                    ++ended;
                                }),
                 std::runtime_error);
    EXPECT_EQ(ended + 1, started) << "the other ranges ran to their end";
}
