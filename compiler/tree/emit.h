// The last stage: optimised code becomes byte code.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// The result holds no pointer into the arena. `root` must be analysed.
sLambda* EmitTree(asn_lambda* root);

}  // namespace rekon
