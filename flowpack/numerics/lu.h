// Dense linear systems.
#pragma once

#include "flowpack/numerics/arrays.h"

namespace rekon {

inline constexpr const char* kRootFinderFailed = "root finder failed";

struct LuFactors {
  Grid lu;                          // U, and below the diagonal L without its ones.
  std::vector<std::size_t> pivots;  // Elimination step k exchanged rows k and pivots[k].
};

// Factors a square matrix, pivoting as if every row were scaled to a largest element of 1. Throws
// kRootFinderFailed for a row of zeros; any other singular matrix gets a tiny pivot.
LuFactors lu_decompose(Grid a, const Poll& poll);

// Replaces `b` by the solution of A x = b.
void lu_back_substitute(const LuFactors& factors, VectorOut b);

}  // namespace rekon
