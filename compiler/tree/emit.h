// The last stage: optimised code becomes byte code.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// The result holds no pointer into the arena. `root` must be analysed. Without the flow graph, the
// code is emitted as it stands.
sLambda* EmitTree(asn_lambda* root, bool use_flow_graph);

}  // namespace rekon
