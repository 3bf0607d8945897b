/*
 * Samples resident size, its peak and heap use, and resets that state between measurements.
 * Failures to read or reset throw, while a failed restart leaves the process running as it was.
 */
#include "MemoryProbe.h"

#include "LaunchEnvironment.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// A "Vm...:  1234 kB" line of /proc/self/status.
std::size_t statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // stoul skips the padding and stops at the unit: "VmRSS:  1234 kB" gives 1234 * 1024 =
        // 1263616 bytes.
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
    // The stream buffers the write, so a refusal by the kernel shows only at the flush.
    if (!clearRefs.flush()) throw std::runtime_error("cannot reset the peak resident size");
}

void trimHeap() { malloc_trim(0); }

void runWithClientAllocator(char** argv) {
    static constexpr const char* kMark = "OMBRIX_BENCH_CLIENT_ALLOCATOR";
    // The mark survives execv, so the restarted program returns here instead of restarting again.
    if (std::getenv(kMark)) return;
    const char* callers = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = host::launch::clientTunables(
        callers ? std::optional<std::string_view>(callers) : std::nullopt);
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0 || setenv(kMark, "1", 1) != 0) return;
    // glibc reads its tunables at program start, hence the new image; execv comes back only on
    // failure.
    execv("/proc/self/exe", argv);
    std::perror("cannot start anew with the client's allocator settings");
}

} // namespace bench
