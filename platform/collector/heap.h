// The process's one collected heap, over libgc. It is set up when this library is loaded.
#pragma once

#include <cstddef>

namespace rekon::heap {

// Both give zeroed memory, or null when refused. Only the first kind is scanned for pointers.
void* allocate(std::size_t size);
void* allocate_unscanned(std::size_t size);

// Likewise, but scanned and never collected. It is given back with GC_free.
void* allocate_root(std::size_t size);

}  // namespace rekon::heap
