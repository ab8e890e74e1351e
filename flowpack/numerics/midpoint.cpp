/*
 * Supplies two rules for crossing a step in equal substeps and joins each with an Extrapolation
 * into a Stepper. The explicit rule works from D alone; the semi-implicit one also solves linear
 * systems, with a Jacobian taken once per step. Both rules start from `at`, whose dydx must
 * already hold D at that point.
 */
#include "flowpack/numerics/midpoint.h"

#include <array>

#include "flowpack/numerics/extrapolation.h"
#include "flowpack/numerics/lu.h"

namespace rekon {
namespace {

// The counts in both lists are all even. Odd and even counts have different error series, and
// mixing them would spoil the extrapolation.
constexpr std::array kExplicitSubsteps{2, 4, 6, 8, 10, 12, 14, 16};
constexpr std::array kSemiImplicitSubsteps{2, 6, 10, 14, 22, 34, 50};

Vector modified_midpoint(const Derivatives& derivs, const SolutionPoint& from, double htot,
                         int substeps) {
  const double h = htot / substeps;
  Vector previous = from.y, current = from.y, slope(from.y.size());
  add_scaled(current, current, h, from.dydx);
  for (int s = 1;; ++s) {
    derivs(from.x + s * h, current, slope);
    if (s == substeps) break;
    add_scaled(previous, previous, 2 * h, slope);
    previous.swap(current);
  }
  // This closing average damps the oscillation between odd and even points. With 2 substeps it is
  // half of z1 + z2 + h D(z2).
  for (std::size_t i = 0; i < current.size(); ++i) {
    current[i] = 0.5 * (previous[i] + current[i] + h * slope[i]);
  }
  return current;
}

std::optional<Vector> semi_implicit_midpoint(const Derivatives& derivs, const Linearization& linear,
                                             const SolutionPoint& from, double htot, int substeps) {
  // Over too long a step the rule diverges even where the solution is bounded. It has to be stopped
  // before D overflows.
  const double runaway = 1e10 * std::max(1.0, largest_magnitude(from.y));
  const double h = htot / substeps;
  const std::size_t n = from.y.size();
  // The matrix I - h dfdy depends on the substep, so each crossing factors it once and reuses the
  // factors for all its solves.
  const LuFactors factors = linear.iteration_matrix(1, h);
  Vector y = from.y, increment(n), correction(n);
  for (std::size_t i = 0; i < n; ++i) increment[i] = h * (from.dydx[i] + h * linear.dfdx[i]);
  lu_back_substitute(factors, increment);
  for (int s = 1;; ++s) {
    add_scaled(y, y, 1, increment);
    // The test is negated so that a NaN, for which the comparison is false, also counts as running
    // away.
    if (!std::ranges::all_of(y, [&](double v) { return std::abs(v) <= runaway; })) return {};
    derivs(from.x + s * h, y, correction);
    for (std::size_t i = 0; i < n; ++i) correction[i] = h * correction[i] - increment[i];
    lu_back_substitute(factors, correction);
    if (s == substeps) break;
    add_scaled(increment, increment, 2, correction);
  }
  add_scaled(y, y, 1, correction);
  return y;
}

}  // namespace

Stepper bulirsch_stoer_stepper(Derivatives derivs, double eps) {
  Extrapolation control(kExplicitSubsteps, eps, 0);
  // The closure owns copies of derivs and control, and is mutable because stepping updates the
  // remembered order.
  return [=](SolutionPoint& at, double htry, const ErrorBound& bound) mutable {
    const auto rule = [&](double h, int substeps) {
      return modified_midpoint(derivs, at, h, substeps);
    };
    return control.step(rule, at, htry, bound);
  };
}

Stepper semi_implicit_extrapolation_stepper(Derivatives derivs, Jacobian jacobian, double eps,
                                            std::size_t equations) {
  // A Jacobian counts as one evaluation for each equation.
  Extrapolation control(kSemiImplicitSubsteps, eps, static_cast<double>(equations));
  return [=](SolutionPoint& at, double htry, const ErrorBound& bound) mutable {
    const Linearization linear = jacobian(at.x, at.y);
    const auto rule = [&](double h, int substeps) {
      return semi_implicit_midpoint(derivs, linear, at, h, substeps);
    };
    return control.step(rule, at, htry, bound);
  };
}

}  // namespace rekon
