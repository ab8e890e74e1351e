// The extrapolation methods: two midpoint rules, each with its sequence of substeps.
#pragma once

#include "flowpack/numerics/stepping.h"

namespace rekon {

// For smooth systems: the modified midpoint rule of Gragg, Bulirsch and Stoer.
Stepper bulirsch_stoer_stepper(Derivatives derivs, double eps);

// For stiff systems of `equations` equations: the semi-implicit rule of Bader and Deuflhard.
Stepper semi_implicit_extrapolation_stepper(Derivatives derivs, Jacobian jacobian, double eps,
                                            std::size_t equations);

}  // namespace rekon
