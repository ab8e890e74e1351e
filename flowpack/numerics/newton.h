// Roots of a system of equations, by Newton's method with a line search.
#pragma once

#include <functional>

#include "flowpack/numerics/arrays.h"

namespace rekon {

// Fills `f`, which is as long as `x`, with finite values.
using Residual = std::function<void(VectorIn x, VectorOut f)>;

// Moves the guess `x` to a root. Answers false when the search comes to rest anywhere else, and
// throws kRootFinderFailed when it breaks down or does not end.
[[nodiscard]] bool newton_solve(const Residual& residual, Vector& x, const Poll& poll);

}  // namespace rekon
