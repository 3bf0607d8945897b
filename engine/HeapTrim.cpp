#include "HeapTrim.h"

#include <malloc.h>

namespace engine {

void returnFreedHeapToSystem() { malloc_trim(0); }

} // namespace engine
