// The optimiser's forward pass.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Replaces stable variables by what they are known to hold, simplifies applications, and inlines
// calls of known lambdas while the statements that this copies fit in `inline_budget`. It needs a
// fresh analysis and fresh unit facts. Jumps on constants are decided only with `decide_branches`.
void PropagateAndInline(asn_lambda* root, int& inline_budget, bool decide_branches);

}  // namespace rekon
