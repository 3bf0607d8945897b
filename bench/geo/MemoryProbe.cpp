#include "MemoryProbe.h"

#include <malloc.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// A "Vm...:  1234 kB" line of /proc/self/status.
std::size_t statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoul(line.substr(key.size() + 1)) * 1024;
    }
    throw std::runtime_error("no " + key + " in /proc/self/status");
}

} // namespace

MemorySample sampleMemory() {
    const struct mallinfo2 heap = mallinfo2();
    return {statusKilobytes("VmRSS"), statusKilobytes("VmHWM"), heap.uordblks + heap.hblkhd};
}

void resetPeakRss() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    if (!clearRefs.flush()) throw std::runtime_error("cannot reset the peak resident size");
}

void trimHeap() { malloc_trim(0); }

} // namespace bench
