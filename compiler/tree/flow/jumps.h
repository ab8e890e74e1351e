#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Removes the statements that cannot be reached, the jumps that lead nowhere, and then the labels
// that nothing jumps to. Answers whether the code is left without labels: nothing then follows its
// first exit, and tidying it again before it changes would find nothing to do.
bool TidyJumps(asn_lambda* lambda);

// The same for code without labels, which answers true; code with labels it leaves as it is, and
// answers false. For code without labels, `ends_block`, when given, tells whether a statement that
// is kept ends a block and yet may go on.
bool TidyCodeWithoutLabels(asn_lambda* lambda, bool* ends_block = nullptr);

}  // namespace rekon
