/*
 * Advances a stiff system by one error-controlled step, solving linear systems instead of
 * nonlinear ones. trial_step builds four increments from one factorization and sums them twice,
 * for the end value and for its error; rosenbrock_step repeats it with a shorter h until the error
 * fits the bound. Only then does it move `at`, and it does not renew at.dydx.
 */
#include "flowpack/numerics/rosenbrock.h"

#include <array>
#include <utility>

#include "flowpack/numerics/lu.h"

namespace rekon {
namespace {

constexpr double kGamma = 0.5;
constexpr std::size_t kStages = 4;

// Stage s solves (I / (gamma h) - dfdy) g[s] = D + h cx dfdx + sum of c[r] g[r] / h, where D is
// taken at x + ax h and y + sum of a[r] g[r].
struct Stage {
  bool evaluates;  // Otherwise it uses the latest value of D.
  double ax;
  std::array<double, kStages - 1> a;
  double cx;
  std::array<double, kStages - 1> c;
  double weight;
  double error_weight;
};

// The first stage uses the given dydx and the last reuses the D of the third, so a trial costs two
// evaluations. Coefficients left out are zero.
constexpr std::array<Stage, kStages> kShampine{{
    {false, 0, {}, 1. / 2, {}, 19. / 9, 17. / 54},
    {true, 1, {2}, -3. / 2, {-8}, 1. / 2, 7. / 36},
    {true, 3. / 5, {48. / 25, 6. / 25}, 121. / 50, {372. / 25, 12. / 5}, 25. / 108, 0},
    {false, 0, {}, 29. / 250, {-112. / 125, -54. / 125, -2. / 5}, 125. / 108, 125. / 108},
}};

Estimate trial_step(const Derivatives& derivs, const Linearization& linear,
                    const SolutionPoint& from, double h) {
  const std::size_t n = from.y.size();
  const LuFactors factors = linear.iteration_matrix(1 / (kGamma * h), 1);
  Grid increments(n, kStages);
  Vector slope = from.dydx;
  Estimate end{from.y, Vector(n)};
  for (std::size_t s = 0; s < kStages; ++s) {
    const Stage& stage = kShampine[s];
    if (stage.evaluates) {
      Vector y = from.y;
      for (std::size_t r = 0; r < s; ++r) add_scaled(y, y, stage.a[r], increments.column(r));
      derivs(from.x + stage.ax * h, y, slope);
    }
    const VectorOut g = increments.column(s);
    add_scaled(g, slope, h * stage.cx, linear.dfdx);
    for (std::size_t r = 0; r < s; ++r) add_scaled(g, g, stage.c[r] / h, increments.column(r));
    lu_back_substitute(factors, g);
    add_scaled(end.y, end.y, stage.weight, g);
    add_scaled(end.error, end.error, stage.error_weight, g);
  }
  return end;
}

}  // namespace

double rosenbrock_step(const Derivatives& derivs, const Jacobian& jacobian, SolutionPoint& at,
                       double htry, const ErrorBound& bound) {
  constexpr double kSafety = 0.9, kMaxGrowth = 1.5, kMaxShrink = 0.5;
  constexpr double kShareAtMaxGrowth = 0.1296;
  constexpr int kMaxTries = 40;
  // Rejected tries restart from the same point, so one Jacobian serves them all; only the factors
  // depend on h.
  const Linearization linear = jacobian(at.x, at.y);
  double h = htry;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    const double x = step_end(at.x, h);
    Estimate end = trial_step(derivs, linear, at, h);
    const double share = bound.share(end.error);
    if (share <= 1) {
      at.x = x;
      at.y = std::move(end.y);
      // The threshold is 0.6^4, where 0.9 / 0.6 meets the growth limit of 1.5. It also keeps a
      // zero share out of pow.
      return h * (share > kShareAtMaxGrowth ? kSafety * std::pow(share, -0.25) : kMaxGrowth);
    }
    // A share of 2 gives about 0.71 h; a share of 8 would give 0.45 h and is held at 0.5 h.
    h *= std::max(kSafety * std::pow(share, -1. / 3), kMaxShrink);
  }
  throw "not converging";
}

}  // namespace rekon
