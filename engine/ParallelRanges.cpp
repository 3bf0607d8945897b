#include "ParallelRanges.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kMaxThreads = 8;

std::size_t rangeCount(std::size_t count, std::size_t minPerRange) {
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t bySize = count / std::max<std::size_t>(1, minPerRange);
    return std::clamp<std::size_t>(std::min({cores, bySize, kMaxThreads}), 1, kMaxThreads);
}

} // namespace

void parallelRanges(std::size_t count, std::size_t minPerRange,
                    const std::function<void(std::size_t begin, std::size_t end)>& work) {
    if (count == 0) return;
    const std::size_t ranges = rangeCount(count, minPerRange);
    if (ranges == 1) {
        work(0, count);
        return;
    }
    std::vector<std::exception_ptr> failures(ranges);
    const auto runRange = [&](std::size_t index) {
        const std::size_t begin = count * index / ranges;
        const std::size_t end = count * (index + 1) / ranges;
        try {
            work(begin, end);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(ranges - 1);
        for (std::size_t index = 1; index < ranges; ++index) helpers.emplace_back(runRange, index);
        runRange(0);
    }  // the helpers are joined here
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

} // namespace engine
