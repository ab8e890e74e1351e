// A global definition as three plain ones, for the engine knows only definitions at a place.
#pragma once

#include "interfaces/server.h"

namespace rekon {

// The value is computed once, above the document, and kept under temporary names that no region
// can redefine. From those the names get their value again at the region's own place.
struct GlobalRequests {
  srkComputeRequest* main;    // Above the document: computes the value.
  srkComputeRequest* second;  // Right after it: now both the names and the temporaries have it.
  srkComputeRequest* third;   // At the region's place.
};

GlobalRequests rewriteGlobal(IovAllocator* alloc, const sDefn* definition);

}  // namespace rekon
