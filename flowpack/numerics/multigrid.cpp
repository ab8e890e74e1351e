#include "flowpack/numerics/elliptic.h"

namespace rekon {
namespace {

constexpr std::size_t kCoarsest = 3;

double spacing_squared(const Grid& u) {
  const double h = 1.0 / static_cast<double>(u.rows() - 1);
  return h * h;
}

double neighbours(const Grid& u, std::size_t i, std::size_t j) {
  return u(i + 1, j) + u(i - 1, j) + u(i, j + 1) + u(i, j - 1);
}

// One Gauss-Seidel sweep. On the coarsest grid, with its one unknown, that is the solution.
void relax_redblack(Grid& u, const Grid& rhs) {
  const double h2 = spacing_squared(u);
  for_each_interior(u.rows(), [&](std::size_t i, std::size_t j) {
    u(i, j) = 0.25 * (neighbours(u, i, j) - h2 * rhs(i, j));
  });
}

Grid poisson_residual(const Grid& u, const Grid& rhs) {
  const double h2 = spacing_squared(u);
  Grid residual(u.rows(), u.rows());
  for_each_interior(u.rows(), [&](std::size_t i, std::size_t j) {
    residual(i, j) = rhs(i, j) - (neighbours(u, i, j) - 4 * u(i, j)) / h2;
  });
  return residual;
}

// The edge of a right-hand side is never read, so it is left zero.
Grid restrict_half_weight(const Grid& fine) {
  const std::size_t n = fine.rows() / 2 + 1;
  Grid coarse(n, n);
  for_each_interior(n, [&](std::size_t i, std::size_t j) {
    coarse(i, j) = 0.5 * fine(2 * i, 2 * j) + 0.125 * neighbours(fine, 2 * i, 2 * j);
  });
  return coarse;
}

// Adds the bilinear interpolation of `coarse`. An even fine index has one coarse index on both
// sides.
void add_correction(Grid& fine, const Grid& coarse) {
  for_each_interior(fine.rows(), [&](std::size_t i, std::size_t j) {
    const auto along = [&](std::size_t column) {
      return 0.5 * (coarse(i / 2, column) + coarse((i + 1) / 2, column));
    };
    fine(i, j) += 0.5 * (along(j / 2) + along((j + 1) / 2));
  });
}

void v_cycle(Grid& u, const Grid& rhs) {
  relax_redblack(u, rhs);
  if (u.rows() == kCoarsest) return;
  const Grid defect = restrict_half_weight(poisson_residual(u, rhs));
  Grid correction(defect.rows(), defect.rows());
  v_cycle(correction, defect);
  add_correction(u, correction);
  relax_redblack(u, rhs);
}

}  // namespace

Grid multigrid_solve(const Grid& rhs, int cycles, const Poll& poll) {
  Grid u(rhs.rows(), rhs.rows());
  if (u.rows() > kCoarsest) {
    add_correction(u, multigrid_solve(restrict_half_weight(rhs), cycles, poll));
  }
  for (int cycle = 0; cycle < cycles; ++cycle) {
    poll();
    v_cycle(u, rhs);
  }
  return u;
}

}  // namespace rekon
