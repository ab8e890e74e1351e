/*
 * Solves dense linear systems by elimination with row exchanges. lu_decompose overwrites its own
 * copy of the matrix with both factors and logs each exchange; lu_back_substitute replays the log
 * on a right-hand side and then sweeps through L and U in place, so one factorization serves many
 * right-hand sides.
 */
#include "flowpack/numerics/lu.h"

#include <utility>

namespace rekon {
namespace {

constexpr double kTinyPivot = 1e-20;
constexpr std::size_t kQuickRows = 64;  // So few are eliminated before anyone could notice.

Vector row_sizes(const Grid& a) {
  Vector sizes(a.rows());
  for (std::size_t j = 0; j < a.rows(); ++j) {
    for (std::size_t i = 0; i < a.rows(); ++i) {
      sizes[i] = std::max(sizes[i], std::abs(in_range(a(i, j))));
    }
  }
  if (std::ranges::count(sizes, 0.0) != 0) throw kRootFinderFailed;
  return sizes;
}

}  // namespace

LuFactors lu_decompose(Grid a, const Poll& poll) {
  const std::size_t n = a.rows();
  Vector sizes = row_sizes(a);
  std::vector<std::size_t> pivots(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (n - k > kQuickRows) poll();
    std::size_t& best = pivots[k] = k;
    for (std::size_t i = k + 1; i < n; ++i) {
      // Dividing by the row sizes makes rows comparable: of (1, 1000) and (1, 1) the second wins,
      // with 1 against 0.001. A tie goes to the later row.
      if (std::abs(a(i, k)) / sizes[i] >= std::abs(a(best, k)) / sizes[best]) best = i;
    }
    std::swap(sizes[k], sizes[best]);
    // Whole rows move, earlier multipliers included, so L ends up in the final row order and the
    // solver can make all exchanges in b before it substitutes.
    for (std::size_t j = 0; j < n; ++j) std::swap(a(k, j), a(best, j));

    if (in_range(a(k, k)) == 0) a(k, k) = kTinyPivot;
    const VectorOut multipliers = a.column(k).subspan(k + 1);
    for (double& m : multipliers) m /= a(k, k);
    for (std::size_t j = k + 1; j < n; ++j) {
      const VectorOut below = a.column(j).subspan(k + 1);
      if (a(k, j) != 0) add_scaled(below, below, -a(k, j), multipliers);
    }
  }
  return {std::move(a), std::move(pivots)};
}

void lu_back_substitute(const LuFactors& factors, VectorOut b) {
  const auto& [lu, pivots] = factors;
  const std::size_t n = b.size();
  for (std::size_t k = 0; k < n; ++k) std::swap(b[k], b[pivots[k]]);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = k + 1; i < n; ++i) b[i] -= lu(i, k) * b[k];
  }
  for (std::size_t k = n; k-- > 0;) {
    b[k] /= lu(k, k);
    for (std::size_t i = 0; i < k; ++i) b[i] -= lu(i, k) * b[k];
  }
}

}  // namespace rekon
