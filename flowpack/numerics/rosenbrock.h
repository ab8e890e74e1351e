// A linearly implicit Runge-Kutta method for stiff systems.
#pragma once

#include "flowpack/numerics/stepping.h"

namespace rekon {

// A Stepper of fourth order with Shampine's parameters, controlled by an embedded third-order
// solution.
double rosenbrock_step(const Derivatives& derivs, const Jacobian& jacobian, SolutionPoint& at,
                       double htry, const ErrorBound& bound);

}  // namespace rekon
