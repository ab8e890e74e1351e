// Turns a solve block into one call of the solver, for the engine knows nothing of blocks.
#pragma once

#include "frontend/identifiers.h"
#include "interfaces/server.h"

namespace rekon {

class PPNode;

// The relations of a block in document order, as two new chains of one length.
struct BlockConstraints {
  sCons* residuals;  // Each (-sub left right).
  sCons* kinds;      // Each the text "E", "L" or "G".
};

// Of the block that `closing` closes; none when it stands in no block.
BlockConstraints gatherBlockConstraints(const PPNode& closing);

struct SolveRewriting {
  srkComputeRequest* auxiliary;  // Calls the solver, and defines -solve-tmp and ERR.
  sAnyval* answer;               // Stands for the block-closing call, by way of -solve-tmp.
};

// Rewrites a call of Find, MinErr, Minimize or Maximize in the region of `closing`. `lambdas` are
// the parameter lists of the lambdas around the call, innermost first, and `locals` the other names
// that are bound there; the relations can read both. A malformed call throws PPError.
SolveRewriting rewriteSolve(const PPNode& closing, BlockCloser closer, const sCons* arguments,
                            const sCons* lambdas, const sCons* locals);

}  // namespace rekon
