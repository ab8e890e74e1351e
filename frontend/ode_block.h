// Turns a block of one differential equation and its initial conditions into a call of the
// integrator over a first-order system.
#pragma once

#include "interfaces/anyval.h"

namespace rekon {

class PPNode;

// The expression that stands for (ODESolve tolerance reserved variable end [steps]) in the region
// of `closing`. For a block that is not understood it gives an error, so the block is still closed.
sAnyval* odeSolve(const PPNode& closing, const sCons* arguments);

}  // namespace rekon
