// From a request to a node state.
#pragma once

#include "frontend/node_state.h"

namespace rekon {

// What `request` means at the place of `node`, whose predecessors are up to date. A request that
// breaks a rule, or is too deep or too large, gives an error state. The engine hears nothing yet.
// The caller keeps `request` alive meanwhile. When a smaller request means the same as `request`
// at any place, `kept` becomes that, for the node to keep in its stead; else it is left alone.
PPNodeStateRef preprocessNode(PPNode& node, srkComputeRequest* request, srkComputeRequest*& kept);

}  // namespace rekon
