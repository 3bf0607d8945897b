#pragma once

namespace core {

// Hands the allocator's free memory back to the system. glibc keeps what a large, short-lived
// request freed (tens of megabytes spread over the database's, gRPC's and the core's thread
// arenas) resident otherwise.
void releaseFreeHeap();

// Releases the free heap when it goes out of scope, however the scope ends.
class HeapReleaseOnExit {
public:
    HeapReleaseOnExit() = default;
    ~HeapReleaseOnExit() { releaseFreeHeap(); }
    HeapReleaseOnExit(const HeapReleaseOnExit&) = delete;
    HeapReleaseOnExit& operator=(const HeapReleaseOnExit&) = delete;
};

} // namespace core
