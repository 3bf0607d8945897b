#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// The cores this process may run on: a CPU set (taskset, a container's) leaves fewer than the
// machine has, and threads beyond them only take turns with the caller's.
std::size_t usableCores();

// Runs work(begin, end) over [0, count) in contiguous ranges, on the calling thread and up to
// seven more, and returns when every range is done. A range holds at least minPerRange items,
// so small counts stay on the calling thread; ranges go to whichever thread is free, so a busy
// core slows the whole by little. work must touch only its own items. The first exception any
// range throws is rethrown here, after all ranges have ended.
void parallelRanges(std::size_t count, std::size_t minPerRange,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);

} // namespace engine
