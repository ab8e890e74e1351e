#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Removes the statements that cannot be reached, the jumps that lead nowhere, and then the labels
// that nothing jumps to.
void TidyJumps(asn_lambda* lambda);

}  // namespace rekon
