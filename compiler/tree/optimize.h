// The optimiser.
//
// One rule stands over all its passes: they change no value, no unit and no order of effects, and
// raise no error that the plain program would not. Only a pure computation that nothing uses, and
// that no handler guards, may vanish together with its error.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Simplifies normalised code in passes, until a pass finds nothing more to do. The result is
// analysed.
void OptimizeTree(asn_lambda* root, bool use_flow_graph);

}  // namespace rekon
