/*
 * Offers two ways through an initial-value problem: rk4_fixed_steps takes equal steps with no
 * error check, while cash_karp_integrator supplies a stepper that adapts its step size. That
 * stepper runs cash_karp_step, compares the error with the bound, and retries from the unchanged
 * start until it fits. Each try costs five evaluations of D, since the slope at the start comes
 * from at.dydx, which must be current.
 */
#include "flowpack/numerics/runge_kutta.h"

#include <array>
#include <utility>

namespace rekon {
namespace {

// Advances `y`. The five columns of `scratch` take the four slopes and the trial values.
void rk4_step(const Derivatives& derivs, double x, double h, VectorOut y, Grid& scratch) {
  // In the classical method each later stage builds only on the slope just before it, with a
  // coefficient equal to its node, so one table serves for both.
  constexpr std::array kNodes{0.5, 0.5, 1.0};
  const VectorOut trial = scratch.column(4);
  derivs(x, y, scratch.column(0));
  for (std::size_t s = 0; s < kNodes.size(); ++s) {
    add_scaled(trial, y, kNodes[s] * h, scratch.column(s));
    derivs(x + kNodes[s] * h, trial, scratch.column(s + 1));
  }
  for (std::size_t i = 0; i < y.size(); ++i) {
    y[i] += h / 6 * (scratch(i, 0) + scratch(i, 3) + 2 * (scratch(i, 1) + scratch(i, 2)));
  }
}

constexpr std::size_t kStages = 6;

struct Stage {
  double node;
  std::array<double, kStages - 1> coupling;  // To the slopes of the earlier stages.
  double fifth_order_weight;
  double fourth_order_weight;
};

// clang-format off
constexpr std::array<Stage, kStages> kCashKarp{{
    {0,     {},                                    37. / 378,   2825. / 27648},
    {0.2,   {0.2},                                 0,           0},
    {0.3,   {3. / 40, 9. / 40},                    250. / 621,  18575. / 48384},
    {0.6,   {0.3, -0.9, 1.2},                      125. / 594,  13525. / 55296},
    {1,     {-11. / 54, 2.5, -70. / 27, 35. / 27}, 0,           277. / 14336},
    {0.875, {1631. / 55296, 175. / 512, 575. / 13824, 44275. / 110592, 253. / 4096},
                                                   512. / 1771, 0.25},
}};
// clang-format on

Estimate cash_karp_step(const Derivatives& derivs, const SolutionPoint& from, double h) {
  const std::size_t n = from.y.size();
  Grid slopes(n, kStages);
  std::ranges::copy(from.dydx, slopes.column(0).begin());
  // Until the last loop, end.y only holds the trial values handed to D.
  Estimate end{Vector(n), Vector(n)};
  for (std::size_t s = 1; s < kStages; ++s) {
    for (std::size_t i = 0; i < n; ++i) {
      double slope = 0;
      for (std::size_t r = 0; r < s; ++r) slope += kCashKarp[s].coupling[r] * slopes(i, r);
      end.y[i] = from.y[i] + h * slope;
    }
    derivs(from.x + kCashKarp[s].node * h, end.y, slopes.column(s));
  }
  for (std::size_t i = 0; i < n; ++i) {
    double slope = 0, difference = 0;
    for (std::size_t s = 0; s < kStages; ++s) {
      const Stage& stage = kCashKarp[s];
      slope += stage.fifth_order_weight * slopes(i, s);
      // Weighting the slopes by the difference gives the error directly, without forming the
      // fourth-order solution.
      difference += (stage.fifth_order_weight - stage.fourth_order_weight) * slopes(i, s);
    }
    end.y[i] = from.y[i] + h * slope;
    end.error[i] = h * difference;
  }
  return end;
}

double cash_karp_adaptive_step(const Derivatives& derivs, SolutionPoint& at, double htry,
                               const ErrorBound& bound) {
  constexpr double kSafety = 0.9, kMaxGrowth = 5, kMaxShrink = 0.01;
  // About (0.9 / 5)^5, the share at which the growth formula reaches 5. Smaller shares, zero
  // included, never get to pow.
  constexpr double kShareAtMaxGrowth = 1.89e-4;
  for (double h = htry;;) {
    Estimate end = cash_karp_step(derivs, at, h);
    const double share = bound.share(end.error);
    if (share <= 1) {
      at.x += h;
      at.y = std::move(end.y);
      return h * (share > kShareAtMaxGrowth ? kSafety * std::pow(share, -0.2) : kMaxGrowth);
    }
    // A share of 16 gives 0.45 h. A rejected share exceeds 1, so h falls to at most 0.9 of itself,
    // and repeated rejections run into the throw below.
    h *= std::max(kSafety * std::pow(share, -0.25), kMaxShrink);
    if (at.x + h == at.x) throw kStepTooSmall;
  }
}

}  // namespace

void rk4_fixed_steps(const Derivatives& derivs, Vector y, double x1, double x2, int steps,
                     const PointSink& sink) {
  const double h = (x2 - x1) / steps;
  Grid scratch(y.size(), 5);
  double x = x1;
  sink(x, y);
  for (int k = 0; k < steps; ++k) {
    rk4_step(derivs, x, h, y, scratch);
    x = step_end(x, h);
    sink(x, y);
  }
}

Integrator cash_karp_integrator(const Derivatives& derivs, double eps) {
  // bind_front keeps its own copy of derivs, so the stepper does not depend on the lifetime of the
  // argument.
  return {derivs, std::bind_front(cash_karp_adaptive_step, derivs), relative_scale, eps};
}

}  // namespace rekon
