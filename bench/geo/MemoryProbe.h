#pragma once

#include <cstddef>

namespace bench {

// The process's memory as the kernel and the allocator see it, in bytes.
struct MemorySample {
    std::size_t rss = 0;        // resident now
    std::size_t peakRss = 0;    // highest resident since the last resetPeakRss()
    std::size_t heapInUse = 0;  // handed out by malloc and not freed, every arena and mapping
};

MemorySample sampleMemory();
// Starts a new peak: the kernel's high-water mark drops to the current resident size.
void resetPeakRss();
// Gives the allocator's free memory back to the system, so a baseline holds no slack.
void trimHeap();
// Starts this program anew, once, with the allocator settings the launcher gives the client:
// what memory stays resident depends on them. Returns when they are in force.
void runWithClientAllocator(char** argv);

} // namespace bench
