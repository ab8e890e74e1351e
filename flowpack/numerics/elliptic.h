// Elliptic equations on a square grid.
#pragma once

#include "flowpack/numerics/arrays.h"

namespace rekon {

// Solves u_xx + u_yy = rhs on the unit square, with u = 0 on its edge, by full multigrid with
// `cycles` V-cycles on each level. The grid has 2^k + 1 points a side.
Grid multigrid_solve(const Grid& rhs, int cycles, const Poll& poll);

// a u(j+1, l) + b u(j-1, l) + c u(j, l+1) + d u(j, l-1) + e u(j, l) = f at each interior point.
struct FivePointEquation {
  Grid a, b, c, d, e, f;
};

// Relaxes the interior of the guess `u` by successive over-relaxation with Chebyshev acceleration.
// `rjac` is the spectral radius of the Jacobi iteration.
void sor_solve(const FivePointEquation& equation, Grid& u, double rjac, const Poll& poll);

// Visits the interior points of an n x n grid whose indices add up to `parity`, modulo 2. Their
// neighbours all have the other parity, so the order among them does not matter.
template <class Visit>
void for_each_of_parity(std::size_t n, std::size_t parity, Visit visit) {
  for (std::size_t j = 1; j + 1 < n; ++j) {
    for (std::size_t i = 2 - (j + parity) % 2; i + 1 < n; i += 2) visit(i, j);
  }
}

template <class Visit>
void for_each_interior(std::size_t n, Visit visit) {
  for (std::size_t parity : {0, 1}) for_each_of_parity(n, parity, visit);
}

}  // namespace rekon
