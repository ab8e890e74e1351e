// From a request to a node state.
#pragma once

#include "frontend/node_state.h"

namespace rekon {

// What `request` means at the place of `node`, whose predecessors are up to date. A request that
// breaks a rule, or is too deep or too large, gives an error state. The engine hears nothing yet.
// The caller keeps `request` alive meanwhile.
PPNodeStateRef preprocessNode(PPNode& node, srkComputeRequest* request);

}  // namespace rekon
