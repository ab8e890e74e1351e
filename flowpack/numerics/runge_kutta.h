// Explicit Runge-Kutta methods.
#pragma once

#include "flowpack/numerics/driver.h"

namespace rekon {

// Gives `sink` the solution at x1 and after each of `steps` equal classical fourth-order steps.
void rk4_fixed_steps(const Derivatives& derivs, Vector y, double x1, double x2, int steps,
                     const PointSink& sink);

// Steps of fifth order, controlled by the embedded fourth-order solution of Cash and Karp.
Integrator cash_karp_integrator(const Derivatives& derivs, double eps);

}  // namespace rekon
