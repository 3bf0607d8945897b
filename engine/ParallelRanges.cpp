#include "ParallelRanges.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace engine {

std::size_t usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

constexpr std::size_t kMaxThreads = 8;

// One thread per minPerRange items at most.
std::size_t threadCount(std::size_t count, std::size_t minPerRange) {
    const std::size_t cores = usableCores();
    const std::size_t bySize = count / std::max<std::size_t>(1, minPerRange);
    return std::clamp<std::size_t>(std::min({cores, bySize, kMaxThreads}), 1, kMaxThreads);
}

} // namespace

void parallelRanges(std::size_t count, std::size_t minPerRange,
                    const std::function<void(std::size_t begin, std::size_t end)>& work) {
    if (count == 0) return;
    const std::size_t threads = threadCount(count, minPerRange);
    if (threads == 1) {
        work(0, count);
        return;
    }
    // Ranges of at least minPerRange items, more of them than threads, handed out as threads
    // come for them: a thread that starts late (its core busy) leaves its share to the others
    // instead of holding them all up.
    const std::size_t ranges = std::max<std::size_t>(1, count / std::max<std::size_t>(1, minPerRange));
    std::vector<std::exception_ptr> failures(ranges);
    std::atomic<std::size_t> next{0};
    // Each thread takes the next range left until none is.
    const auto takeRanges = [&] {
        for (std::size_t index = next++; index < ranges; index = next++) {
            const std::size_t begin = count * index / ranges;
            const std::size_t end = count * (index + 1) / ranges;
            try {
                work(begin, end);
            } catch (...) {
                failures[index] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(takeRanges);
        takeRanges();
    }  // the helpers are joined here
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

} // namespace engine
