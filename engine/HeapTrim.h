#pragma once

#include <cstddef>

namespace engine {

// After work that held many small allocations (a subscription of millions of lines), the
// allocator keeps the freed pages for reuse; this hands them back to the system. It walks every
// arena, so it is meant for after such work, not for every call.
void returnFreedHeapToSystem();

} // namespace engine
